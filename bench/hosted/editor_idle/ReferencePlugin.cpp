// The editor idle benchmark's own reference: a stereo pass-through whose editor only fills its area with
// one colour, so that opening it costs what any JUCE plug-in's editor pays in JUCE's wrappers. The
// benchmark sets two variables before it opens the editor:
// - EDITOR_IDLE_REFERENCE_TIMER_MS: the period of a timer whose callback does nothing, the least a
//   polling editor (one with level meters) can cost;
// - EDITOR_IDLE_REFERENCE_STRIPS=1: each tick also repaints two small strips, each 26 x 4 pixels where
//   Tavrel's meters are, in a colour that changes every tick: what JUCE and the display server charge
//   for two meters that move on every tick, whatever their own drawing costs.
#include "BareProcessor.h"

#include <cstdlib>

namespace
{
class ReferenceEditor : public juce::AudioProcessorEditor,
                        private juce::Timer
{
public:
    explicit ReferenceEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
        setOpaque (true);
        setSize (880, 587);

        if (const auto* period = std::getenv ("EDITOR_IDLE_REFERENCE_TIMER_MS"))
            if (const auto ms = std::atoi (period); ms > 0)
                startTimer (ms);

        const auto* stripsSetting = std::getenv ("EDITOR_IDLE_REFERENCE_STRIPS");
        repaintsStrips = stripsSetting != nullptr && std::atoi (stripsSetting) == 1;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2a3440));

        if (repaintsStrips)
        {
            g.setColour (juce::Colour (0xffe0a030).withMultipliedBrightness (0.5f + 0.05f * (float) (tick % 10)));
            for (const auto& strip : strips)
                g.fillRect (strip);
        }
    }

private:
    void timerCallback() override
    {
        if (! repaintsStrips)
            return;

        ++tick;
        for (const auto& strip : strips)
            repaint (strip);
    }

    const juce::Rectangle<int> strips[2] { { 22, 360, 26, 4 }, { 832, 360, 26, 4 } };
    bool repaintsStrips = false;
    int tick = 0;
};

class ReferenceProcessor : public BareProcessor
{
public:
    ReferenceProcessor()
        : BareProcessor (stereoEffect())
    {
    }

    const juce::String getName() const override { return "EditorIdleReference"; }
    juce::AudioProcessorEditor* createEditor() override { return new ReferenceEditor (*this); }
    bool hasEditor() const override { return true; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReferenceProcessor();
}
