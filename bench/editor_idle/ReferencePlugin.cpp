// The editor idle benchmark's own reference: a stereo pass-through whose editor only fills its area with
// one colour, so that opening it costs what any JUCE plug-in's editor pays in JUCE's wrappers. With
// EDITOR_IDLE_REFERENCE_TIMER_MS set (the benchmark sets it), the editor also runs a timer of that period
// whose callback does nothing: the least a polling editor (one with level meters) can cost.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
class ReferenceEditor : public juce::AudioProcessorEditor,
                        private juce::Timer
{
public:
    explicit ReferenceEditor (juce::AudioProcessor& processor)
        : juce::AudioProcessorEditor (processor)
    {
        setOpaque (true);
        setSize (880, 587);

        if (const auto* period = std::getenv ("EDITOR_IDLE_REFERENCE_TIMER_MS"))
            if (const auto ms = std::atoi (period); ms > 0)
                startTimer (ms);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2a3440));
    }

private:
    void timerCallback() override {}
};

class ReferenceProcessor : public juce::AudioProcessor
{
public:
    ReferenceProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "EditorIdleReference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new ReferenceEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReferenceProcessor();
}
