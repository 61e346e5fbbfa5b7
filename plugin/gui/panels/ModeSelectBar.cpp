/*
 * Fills the mode and distortion boxes with names up to each parameter's range end, binds the two
 * boxes and two toggles to their parameters, and gives each control a help text under its
 * "description" property. resized() splits the width into four proportional cells and stores the
 * rectangles. paint() fills the rounded background in the scheme's text colour and first recolours
 * the labels in the background colour, so they contrast with the fill they are drawn over.
 */
#include "gui/panels/ModeSelectBar.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

namespace
{
    /** Fills a box with the names for the parameter's values 1..n, n being the end of its range.
        Never reads past the name list, whatever the range says. */
    void addItems (juce::ComboBox& box, juce::AudioProcessorValueTreeState& apvts,
                   const juce::String& parameterID, const std::vector<juce::String>& names)
    {
        // The range end is truncated to int. For example, an end of 5.0 gives n = 5, so "mode"
        // gets items 1..5.
        const auto n = (int) apvts.getParameterRange (parameterID).end;

        // Item IDs start at 1 because JUCE reserves ID 0 for "nothing selected". A range end
        // larger than the name list adds only as many items as there are names.
        for (int i = 0; i < juce::jmin (n, (int) names.size()); ++i)
            box.addItem (names[(size_t) i], i + 1);
    }
}

ModeSelectBar::ModeSelectBar (OstinelAudioProcessor& p)
    : processor (p),
      comboLook (p),
      buttonsLook (p)
{
    for (auto [label, text] : { std::pair { &modeLabel, "Mode" }, std::pair { &distLabel, "Dist" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
    }

    // Sets the label colours once so they are right before the first paint.
    updateColours();

    addItems (modeBox, processor.apvts, "mode", modeNames);
    addItems (distBox, processor.apvts, "distFunction", distNames);

    modeBox.setComponentID ("Mode");
    distBox.setComponentID ("DistFunction");
    fdbFilButton.setComponentID ("Fdb Fil");
    postDistButton.setComponentID ("Post Dist");

    modeBox.setLookAndFeel (&comboLook);
    distBox.setLookAndFeel (&comboLook);
    fdbFilButton.setLookAndFeel (&buttonsLook);
    postDistButton.setLookAndFeel (&buttonsLook);

    using APVTS = juce::AudioProcessorValueTreeState;
    // The attachments are created after the items are added, so the first update each attachment
    // sends already finds the boxes filled.
    modeAttachment = std::make_unique<APVTS::ComboBoxAttachment> (processor.apvts, "mode", modeBox);
    distAttachment = std::make_unique<APVTS::ComboBoxAttachment> (processor.apvts, "distFunction", distBox);
    fdbFilAttachment = std::make_unique<APVTS::ButtonAttachment> (processor.apvts, "fdbFil", fdbFilButton);
    postDistAttachment = std::make_unique<APVTS::ButtonAttachment> (processor.apvts, "postDist", postDistButton);

    // A label and its box share one help text.
    modeLabel.getProperties().set ("description", "Change the way the delayed signal is played back.");
    // This replaces the box's whole property set with a copy of the label's. The label's
    // description must therefore be set first, and anything stored on the box before this line is
    // lost.
    modeBox.getProperties() = modeLabel.getProperties();
    distLabel.getProperties().set ("description",
                                   "Change the distortion sound that is controlled with the \"Distortion\" slider.");
    distBox.getProperties() = distLabel.getProperties();
    fdbFilButton.getProperties().set ("description",
                                      "When this is enabled, the high and low cut are processed on the delayed signal. "
                                      "By default, the filtering is done on the input signal.");
    postDistButton.getProperties().set ("description",
                                        "When this is enabled, the distortion is done just before the output. "
                                        "By default the distortion is done on the input signal.");

    addAndMakeVisible (modeLabel);
    addAndMakeVisible (modeBox);
    addAndMakeVisible (distLabel);
    addAndMakeVisible (distBox);
    addAndMakeVisible (fdbFilButton);
    addAndMakeVisible (postDistButton);
}

void ModeSelectBar::paint (juce::Graphics& g)
{
    // The labels are drawn after this, in the scheme of this paint.
    updateColours();

    g.setColour (PluginColours::getCurrentScheme (processor).text);
    // The corner radius is a fifth of the height. For example, a height of 40 gives a radius of 8.
    g.fillRoundedRectangle (backgroundRect.toFloat(), (float) backgroundRect.getHeight() / 5.0f);
}

void ModeSelectBar::updateColours()
{
    const auto labelColour = PluginColours::getCurrentScheme (processor).background;

    modeLabel.setColour (juce::Label::textColourId, labelColour);
    distLabel.setColour (juce::Label::textColourId, labelColour);
}

void ModeSelectBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // For example, w = 800 gives an inset of 20 and a work area 760 wide.
    const auto inset = (int) ((float) w / 40.0f);
    workArea = { inset, 0, juce::jmax (0, w - 2 * inset), juce::jmax (0, h) };
    backgroundRect = workArea;

    auto area = workArea;
    const auto a = area.getWidth();
    // With a = 760, the mode and distortion cells are each 237 wide. The remaining 286 is split
    // 143/143 between the two toggles.
    modeArea = area.removeFromLeft ((int) ((float) a / 3.2f));
    distArea = area.removeFromLeft (modeArea.getWidth());
    auto fdbFilArea = area.removeFromLeft ((int) ((float) area.getWidth() * 0.5f));
    auto postDistArea = area;

    // For example, h = 48 gives a margin of 10 and rows 28 tall. Heights below twice the margin
    // clamp to 0.
    const auto margin = (int) ((float) h / 4.8f);
    const auto childHeight = juce::jmax (0, h - 2 * margin);
    const auto toRow = [margin, childHeight] (juce::Rectangle<int> r)
    {
        return r.withY (margin).withHeight (childHeight);
    };

    auto modeCell = toRow (modeArea).reduced ((int) ((float) modeArea.getWidth() / 20.0f), 0);
    // The mode label takes the left third of its cell, and the box gets the rest.
    modeLabelBounds = modeCell.removeFromLeft ((int) ((float) modeCell.getWidth() / 3.0f));
    modeBoxBounds = modeCell;

    // The distortion label is exactly as wide as the mode label.
    auto distCell = toRow (distArea).reduced ((int) ((float) distArea.getWidth() / 20.0f), 0);
    distLabelBounds = distCell.removeFromLeft (modeLabelBounds.getWidth());
    distBoxBounds = distCell;

    // The two toggles are moved a little towards each other.
    fdbFilBounds = toRow (fdbFilArea).reduced ((int) ((float) fdbFilArea.getWidth() * 0.125f), 0);
    // The shift is a fifteenth of the toggle's width. "Fdb Fil" moves right by it and "Post Dist"
    // moves left by the same amount.
    const auto shift = (int) ((float) fdbFilBounds.getWidth() / 15.0f);
    fdbFilBounds.translate (shift, 0);
    postDistBounds = toRow (postDistArea).reduced ((int) ((float) postDistArea.getWidth() * 0.125f), 0)
                         .translated (-shift, 0);

    // The font is derived from the row height, e.g. 28 / 1.1 ≈ 25.5. The distortion label copies
    // it so both labels match.
    modeLabel.setFont (Fonts::getMainFont ((float) childHeight / 1.1f));
    distLabel.setFont (modeLabel.getFont());

    modeLabel.setBounds (modeLabelBounds);
    modeBox.setBounds (modeBoxBounds);
    distLabel.setBounds (distLabelBounds);
    distBox.setBounds (distBoxBounds);
    fdbFilButton.setBounds (fdbFilBounds);
    postDistButton.setBounds (postDistBounds);
}
