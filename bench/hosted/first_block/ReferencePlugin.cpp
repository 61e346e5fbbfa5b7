// The benchmark's own reference: a stereo gain, so that its first block costs only what any JUCE VST3
// plug-in pays on JUCE's path.
#include "BareProcessor.h"

namespace
{
class GainProcessor : public BareProcessor
{
public:
    GainProcessor()
        : BareProcessor (stereoEffect())
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "FirstBlockReference"; }

    using BareProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain (gain->get());
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainProcessor();
}
