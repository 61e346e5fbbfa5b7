/*
 * Routes both JUCE button hooks into drawButton, which draws the rounded box and the text itself.
 * Plain buttons count as on while pressed, and toggle buttons while toggled.
 */
namespace KV
{

void SimpleButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool, bool shouldDrawButtonAsDown)
{
    drawButton (g, button, shouldDrawButtonAsDown);
}

void SimpleButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    drawButton (g, button, button.getToggleState());
}

void SimpleButtonLook::drawButton (juce::Graphics& g, juce::Button& button, bool on)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The stroke is inset by half its thickness so that it stays inside the bounds: for a
    // 40-pixel-high button, t is 5 and r starts at 2.5.
    const auto t = h / lineThicknessRatio;
    const juce::Rectangle<float> r (t / 2.0f, t / 2.0f, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f));
    const auto corner = h / cornerRatio;

    // When off, outlined 0 gives a dark fill with light text, and any other value a light fill
    // with dark text; when on, the text is light over the accent.
    g.setColour (on ? accentColour : (outlined != 0 ? backgroundColour : textColour));
    g.fillRoundedRectangle (r, corner);

    if (outlined == 1)
    {
        g.setColour (textColour);
        g.drawRoundedRectangle (r, corner, t);
    }

    g.setColour (on ? backgroundColour : (outlined != 0 ? textColour : backgroundColour));
    g.setFont (buttonFont);
    g.drawText (useButtonText ? button.getButtonText() : fixedText, r, juce::Justification::centred, true);
}

} // namespace KV
