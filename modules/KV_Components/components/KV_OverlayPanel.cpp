/*
 * Dims the whole panel with a translucent fill and draws a rounded box inset from its edges. A
 * click inside the box is ignored, and a click outside it hides the panel.
 */
namespace KV
{

void OverlayPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x29, 0x29, 0x29).withAlpha ((juce::uint8) 0xBF));

    const auto area = contentArea.toFloat();
    g.setColour (fillColour);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (area, cornerSize, lineThickness);
}

void OverlayPanel::resized()
{
    // The margins scale with the panel: a 400-pixel-wide panel with widthRatio 8 gets dx 50, so
    // the box spans x 50 to 350.
    const auto dx = (int) ((float) getWidth() / widthRatio);
    const auto dy = (int) ((float) getHeight() / heightRatio);
    contentArea = getLocalBounds().reduced (dx, dy);
}

void OverlayPanel::mouseDown (const juce::MouseEvent& e)
{
    if (contentArea.contains (e.getPosition()))
        return;

    // Turning off click interception as well lets clicks reach the components underneath while the
    // panel is hidden.
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

} // namespace KV
