#pragma once

namespace KV
{

/** A slider bound to one parameter, filling the component. Spare part of the module: the plug-in never builds it. */
class BasicSlider : public juce::Component
{
public:
    /** The look keeps a caption text and font for owners that draw one. */
    struct SliderLook : public juce::LookAndFeel_V4
    {
        juce::String text;
        juce::Font font;
    };

    BasicSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 const juce::String& text = {});
    ~BasicSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SliderLook sliderLook; // declared before the slider so it outlives it
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicSlider)
};

} // namespace KV
