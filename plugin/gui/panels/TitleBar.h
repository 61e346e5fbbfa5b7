#pragma once

#include <JuceHeader.h>

#include "gui/looks/TitleBarSlidersLook.h"

class OstinelAudioProcessor;

/** The strip with the product name (a click on it toggles "bypassAll"), the version, the partner's
    and the maker's logos under their web links, and the echo-offset and diffusion-quality sliders. */
class TitleBar : public juce::Component
{
public:
    explicit TitleBar (OstinelAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Gives the name and the captions the text colour of the processor's mode and slot (the echo-offset
        caption at its opacity). Runs at construction, at every paint of the bar (before the labels draw)
        and from the editor on a change of mode or slot. */
    void updateColours();

private:
    OstinelAudioProcessor& processor;

    float echoOffsetAlpha = 1.0f; // caption opacity: faded in the Normal mode, where echo offset does nothing

    juce::Rectangle<int> remainingArea;

public:
    /** Where the name is drawn (raised a little above the bar); read by the editor's bypass veil. */
    juce::Rectangle<int> titleRect;

private:
    juce::Rectangle<int> partnerLinkBounds, makerLinkBounds;
    juce::Rectangle<int> echoOffsetSliderBounds, echoOffsetLabelBounds;
    juce::Rectangle<int> diffQualitySliderBounds, diffQualityLabelBounds;

public:
    /** The product name; it lets clicks through to the bar. */
    juce::Label titleLabel;

private:
    juce::Label echoOffsetLabel, diffQualityLabel;

public:
    /** The name's font, set in resized(). */
    juce::Font titleFont;

private:
    juce::HyperlinkButton partnerLink, makerLink;
    const juce::Path partnerLogo, makerLogo; // drawn under the links; read from the resources once

    TitleBarSlidersLook slidersLook; // before the sliders, so it outlives them
    juce::Slider diffQualitySlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider echoOffsetSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> diffQualityAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> echoOffsetAttachment;

    juce::ParameterAttachment modeParameterAttachment;

    void modeChanged (float newMode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBar)
};
