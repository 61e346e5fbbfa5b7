/*
 * Sets up a slider that fills this component, draws with the component's own look and shows no
 * text box, and stays in step with one parameter of the given state through an attachment.
 */
namespace KV
{

BasicSlider::BasicSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          const juce::String& text)
{
    sliderLook.text = text;
    slider.setLookAndFeel (&sliderLook);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible (slider);

    sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
}

BasicSlider::~BasicSlider()
{
    // The look is detached here because the slider must hold no pointer to sliderLook once members
    // start being destroyed.
    sliderAttachment.reset();
    slider.setLookAndFeel (nullptr);
}

void BasicSlider::paint (juce::Graphics&) {}

void BasicSlider::resized()
{
    slider.setBounds (getLocalBounds());
}

} // namespace KV
