/*
 * Both button hooks funnel into drawTheButton: a text button shows its pressed state, a toggle
 * button its on state. Colours come from the processor's scheme at every paint.
 */
#include "gui/looks/ButtonsLook.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

ButtonsLook::ButtonsLook (OstinelAudioProcessor& p)
    : processor (p)
{
}

void ButtonsLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool, bool shouldDrawButtonAsDown)
{
    drawTheButton (g, button, shouldDrawButtonAsDown);
}

void ButtonsLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    drawTheButton (g, button, button.getToggleState());
}

void ButtonsLook::drawTheButton (juce::Graphics& g, juce::Button& button, bool down)
{
    // One look serves many buttons, so caption holds the ID of whichever button was drawn last.
    caption = button.getComponentID();

    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    g.setColour (down ? scheme.accent : scheme.background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 4.8f);

    g.setColour (down ? scheme.background : scheme.text);
    g.setFont (Fonts::getMainFont (h / 1.3f));
    // At h = 26 the font is 20 and the baseline 13 + 20 / 3.4, cut to 18.
    g.drawSingleLineText (caption, (int) (w * 0.5f), (int) (h * 0.5f + (h / 1.3f) / 3.4f),
                          juce::Justification::horizontallyCentred);
}
