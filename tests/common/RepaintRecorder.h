#pragma once

#include <JuceHeader.h>

namespace tavrel::test
{
/** Records the repaints a component asks for, with no window or display: JUCE hands every repaint
    request of a visible component, and of its visible children, to the component's cached image. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Attaches a recorder to the component (which then owns it) and makes the component visible. */
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder();
        component.setCachedComponentImage (recorder);
        component.setVisible (true);
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

    bool invalidateAll() override
    {
        ++wholeRepaints;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }

    int requests() const noexcept { return wholeRepaints + areas.size(); }

    void clear()
    {
        wholeRepaints = 0;
        areas.clear();
    }

    int wholeRepaints = 0;
    juce::Array<juce::Rectangle<int>> areas; // in the component's own coordinates
};
} // namespace tavrel::test
