/*
 * Draws each segmented toggle button as a filled shape with its component ID written centred on
 * it, taking colours from the processor's current scheme on every draw. The fill is the accent
 * colour when the button is on; when off, "A"/"B" take the background colour and the time-mode
 * buttons take the text colour. The ID also picks the shape: "nrm" and "trip" are plain
 * rectangles, "ms" and "A" round their left corners, and every other ID rounds its right corners.
 */
#include "gui/looks/MultiOptButtonLook.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

MultiOptButtonLook::MultiOptButtonLook (OstinelAudioProcessor& p)
    : processor (p)
{
}

void MultiOptButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The ID is kept in caption and read through id for the rest of this call, and each draw
    // overwrites it.
    caption = button.getComponentID();
    const auto& id = caption;
    const auto isOn = button.getToggleState();

    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    const auto isSplitTest = id == "A" || id == "B";
    const auto isMiddle = id == "nrm" || id == "trip";

    g.setColour (isOn ? scheme.accent : (isSplitTest ? scheme.background : scheme.text));

    if (isMiddle)
    {
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    }
    else
    {
        const auto roundLeft = id == "ms" || id == "A";
        const auto corner = h / 5.0f;
        juce::Path shape;
        // The four flags round top-left, top-right, bottom-left and bottom-right in that order, so
        // one side is rounded and the other stays square to butt against its neighbour; h = 20
        // gives 4 px corners.
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner,
                                   roundLeft, ! roundLeft, roundLeft, ! roundLeft);
        g.fillPath (shape);
    }

    // A thin gap towards the neighbour on the right of the first three time-mode buttons.
    if (id == "ms" || isMiddle)
    {
        g.setColour (scheme.background);
        // The line is centred on the right edge, so only about half of its w/17 width falls inside
        // the button.
        g.drawLine (w, h, w, 0.0f, w / 17.0f);
    }

    const auto fontHeight = isSplitTest ? h / 1.1f : h / 1.35f;
    g.setFont (Fonts::getMainFont (fontHeight));
    // An off "A"/"B" sits on the background colour, so its caption switches to the text colour to
    // stay visible.
    g.setColour (isSplitTest && ! isOn ? scheme.text : scheme.background);
    g.drawSingleLineText (id, (int) (w * 0.5f), (int) (h * 0.5f + fontHeight / 3.4f),
                          juce::Justification::horizontallyCentred);
}
