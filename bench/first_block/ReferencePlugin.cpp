// The benchmark's own reference: a stereo gain, so that its first block costs only what any JUCE VST3
// plug-in pays on JUCE's path.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// A stereo-in, stereo-out gain with no editor, no MIDI and no saved state, so its cost is little
// beyond what JUCE's plug-in wrapper itself adds.
class GainProcessor : public juce::AudioProcessor
{
public:
    GainProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // The processor takes ownership of the parameter; the raw pointer is kept only to read its
        // value. The range is 0 to 1 with a default of 1, so a fresh instance passes audio through
        // unchanged.
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "FirstBlockReference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Reads the parameter's current value each block, so automation takes effect on the next
        // block; at 0.5 every sample is halved.
        buffer.applyGain (gain->get());
    }

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Saves nothing, so a host's save or restore costs almost nothing here.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace

// JUCE's plug-in wrappers call this to create the instance, and they own and delete what it
// returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainProcessor();
}
