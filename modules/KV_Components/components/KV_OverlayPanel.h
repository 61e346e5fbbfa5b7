#pragma once

namespace KV
{

/** Dims what lies beneath it and shows a rounded content box; a click beside the box dismisses it.
    Spare part of the module: the plug-in never builds it. */
class OverlayPanel : public juce::Component
{
public:
    OverlayPanel() = default;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Rectangle<int> contentArea;
    juce::Colour fillColour { 0xffF1F1F1 };
    juce::Colour outlineColour { 0xff0D0C0D };
    float cornerSize = 10.0f;
    float lineThickness = 2.0f;
    float widthRatio = 8.0f;
    float heightRatio = 8.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPanel)
};

} // namespace KV
