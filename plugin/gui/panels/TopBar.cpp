/*
 * Builds the editor's top strip: a randomize button, the A/B split-testing pair and two preset
 * browsers, one per slot, laid over the same area with only the live slot's shown and clickable.
 * SplitTestingAttachments binds the A and B buttons to the parameters "a" and "b". On each change
 * of either, it relights the buttons from the processor's isAActive and then calls back here to
 * show the live slot's browser and reapply colours. Both browsers share the looks, the parameter
 * ID list and the processor's state lock. Colours come from the processor's current scheme and are
 * reapplied at every paint.
 */
#include "TopBar.h"

#include "../../PluginProcessor.h"
#include "../Fonts.h"
#include "../PluginColours.h"

namespace
{
    const juce::String pluginName { "Tavrel" };
    const juce::String pluginVersion { "1.2.1" };
    const juce::String presetAttributePrefix { "preset_" };

    // Stored in the paramIds member, which the header declares before both browsers, so it is
    // built before they are handed it.
    std::vector<juce::String> makeParamIds()
    {
        const auto& ids = OstinelAudioProcessor::getSoundParameterIDs();
        return { ids.begin(), ids.end() };
    }

    void setHoverText (juce::Component& c, const juce::String& text)
    {
        // Stored as the component property "description"; the constructor later copies whole
        // property sets from slot A's controls onto slot B's and onto the label.
        c.getProperties().set ("description", text);
    }
}

// Member order matters: splitTestingAttachments comes last because its constructor already runs
// the callback below, which touches both browsers and the label's colours.
TopBar::TopBar (OstinelAudioProcessor& p)
    : processor (p),
      multiOptLook (p),
      buttonsLook (p),
      comboLook (p),
      paramIds (makeParamIds()),
      presetSelectorA (pluginName, p.apvts, paramIds, p.presetNameA, p.presetPathA, p.presetIdA,
                       pluginVersion, [&p] { p.flushRequested = true; }, presetAttributePrefix),
      presetSelectorB (pluginName, p.apvts, paramIds, p.presetNameB, p.presetPathB, p.presetIdB,
                       pluginVersion, [&p] { p.flushRequested = true; }, presetAttributePrefix),
      splitTestingAttachments (p, &aButton, &bButton,
                               [this] (bool, bool)
                               {
                                   // The live slot's browser, as the lit button shows, in the live
                                   // slot's colours.
                                   showPresetSelector (processor.isAActive);
                                   updateColours();
                               })
{
    aButton.setComponentID ("A");
    bButton.setComponentID ("B");
    randomizeButton.setComponentID ("Randomize!");

    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        // The host's state calls write the slot's preset name, number and path on another thread.
        selector->setStateLock (&processor.presetLock);

        // A preset goes in as a whole, like a switch or a restore: no block, save or switch sees half of it.
        selector->setParameterWriter ([&p = processor] (const auto& values) { p.setParameterValues (values); });
        selector->saveButton.setComponentID ("Save");
        selector->presetBox.setComponentID ("Presets");
        selector->presetBox.setLookAndFeel (&comboLook);
        selector->saveButton.setLookAndFeel (&buttonsLook);

        // The look draws the caption from the component ID; JUCE would draw the button's own "Save"
        // over it again in another font and colour.
        selector->saveButton.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        selector->saveButton.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    }

    aButton.setLookAndFeel (&multiOptLook);
    bButton.setLookAndFeel (&multiOptLook);
    randomizeButton.setLookAndFeel (&buttonsLook);

    presetLabel.setText ("Preset", juce::dontSendNotification);
    presetLabel.setJustificationType (juce::Justification::centredRight);
    updateColours();

    // The leading space lets each button's own sentence run straight into this shared one.
    const juce::String abHelp { " With split testing you can quickly listen for differences between two sounds." };
    setHoverText (aButton, "Switch to split testing side A." + abHelp);
    setHoverText (bButton, "Switch to split testing side B." + abHelp);
    setHoverText (randomizeButton, "Randomize all parameters in the plugin to discover new interesting sounds.");
    setHoverText (presetSelectorA.saveButton, "Save current plugin state as a preset.");
    // Only slot A's save button and menu get text here; slot B's receive it through the copies
    // below.
    setHoverText (presetSelectorA.presetBox, "Browse presets or reset the plugin state with the -init- preset.");

    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        setHoverText (selector->prevPresetButton, "Load previous preset.");
        setHoverText (selector->nextPresetButton, "Load next preset.");
    }

    // Assignment replaces the target's whole property set with A's, so B's controls match A's
    // hover text and the label takes the menu's.
    presetSelectorB.saveButton.getProperties() = presetSelectorA.saveButton.getProperties();
    presetSelectorB.presetBox.getProperties() = presetSelectorA.presetBox.getProperties();
    presetLabel.getProperties() = presetSelectorA.presetBox.getProperties();

    randomizeButton.onClick = [this] { processor.randomizeParameters(); };

    addAndMakeVisible (aButton);
    addAndMakeVisible (bButton);
    addAndMakeVisible (randomizeButton);
    addAndMakeVisible (presetLabel);
    addAndMakeVisible (presetSelectorA);
    addAndMakeVisible (presetSelectorB);

    // The browser of the live slot, whatever the buttons show, so that a preset picked is filed under the
    // slot whose sound it changes.
    showPresetSelector (processor.isAActive);
}

// Both browsers have the same bounds, so one must be hidden and stop taking clicks for the other
// to be usable.
void TopBar::showPresetSelector (bool showA)
{
    auto& shown = showA ? presetSelectorA : presetSelectorB;
    auto& hidden = showA ? presetSelectorB : presetSelectorA;

    shown.setVisible (true);
    shown.setInterceptsMouseClicks (true, true);
    hidden.setVisible (false);
    hidden.setInterceptsMouseClicks (false, false);
}

bool TopBar::showLiveSlotsPresetSelector()
{
    const bool aIsLive = processor.isAActive;

    // Nothing to do when A's browser shows exactly while A is live and B's exactly while it is
    // not: with A live, A shown and B hidden, this returns false and touches neither.
    if (presetSelectorA.isVisible() == aIsLive && presetSelectorB.isVisible() != aIsLive)
        return false;

    showPresetSelector (aIsLive);
    return true;
}

void TopBar::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    const auto margin = (int) ((float) width / 40.0f);
    layoutArea = getLocalBounds().reduced (margin, 0);
    // The bar drawn in paint spans the whole width inside the side margins, before the columns are
    // carved out.
    barArea = layoutArea;

    // For an 800 by 50 bar, margin 20 leaves 760. Randomize takes 760 / 4.8 = 158, A/B 602 / 6 =
    // 100, presets 502. v = 10 makes the buttons 30 high. Randomize is 132 wide, and A and B are
    // 36 each.
    auto randomizeColumn = layoutArea.removeFromLeft ((int) ((float) layoutArea.getWidth() / 4.8f));
    auto abColumn = layoutArea.removeFromLeft ((int) ((float) layoutArea.getWidth() / 6.0f));
    presetArea = layoutArea;

    const auto v = (int) ((float) height / 4.9f);
    randomizeArea = randomizeColumn.reduced ((int) ((float) randomizeColumn.getWidth() / 12.0f), v);
    abArea = abColumn.reduced ((int) ((float) abColumn.getWidth() / 7.0f), v);
    presetArea = presetArea.reduced (0, (int) ((float) presetArea.getHeight() / 4.9f));

    auto ab = abArea;
    aButton.setBounds (ab.removeFromLeft ((int) ((float) ab.getWidth() * 0.5f)));
    bButton.setBounds (ab);
    randomizeButton.setBounds (randomizeArea);

    presetLabel.setFont (Fonts::getMainFont ((float) presetArea.getHeight()));
    presetLabel.setBounds (presetArea.removeFromLeft ((int) ((float) presetArea.getWidth() / 5.0f)));

    // Continuing the example, the label takes 502 / 5 = 100 px and 12 come off the right, leaving
    // 390 px. The menu font is 30 / 1.45, about 20.7 high, and the arrow offset is 390 / -75 =
    // -5.2.
    presetArea.removeFromRight ((int) ((float) presetArea.getWidth() * 0.03125f));

    const auto itemFont = KV::getFontDaysOne ((float) presetArea.getHeight() / 1.45f);
    const auto arrowsOffset = (float) presetArea.getWidth() / -75.0f;

    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        selector->dropdownLook.itemFont = itemFont;
        selector->arrowsWidthRatio = 6.5f;
        selector->arrowsInsetRatio = 3.4f;
        selector->arrowsOffset = arrowsOffset;
    }

    presetSelectorA.setBounds (presetArea);
    presetSelectorB.setBounds (presetArea);
}

void TopBar::paint (juce::Graphics& g)
{
    // The label and the browsers' arrows are drawn after this, in the scheme of this paint.
    updateColours();

    // The bar takes the scheme's text colour while updateColours gives the label the background
    // colour, so the caption reads inverted against it.
    g.setColour (PluginColours::getCurrentScheme (processor).text);
    // The corner radius is a fifth of the bar's height: 10 px for a 50 px bar.
    g.fillRoundedRectangle (barArea.toFloat(), (float) barArea.getHeight() / 5.0f);
}

void TopBar::updateColours()
{
    const auto scheme = PluginColours::getCurrentScheme (processor);

    presetLabel.setColour (juce::Label::textColourId, scheme.background);

    for (auto* selector : { &presetSelectorA, &presetSelectorB })
    {
        selector->dropdownLook.backgroundColour = scheme.background;
        selector->dropdownLook.textColour = scheme.text;
        selector->prevPresetButton.setColours (scheme.text, scheme.text, scheme.accent);
        selector->nextPresetButton.setColours (scheme.text, scheme.text, scheme.accent);
    }
}

//==============================================================================
TopBar::SplitTestingAttachments::SplitTestingAttachments (OstinelAudioProcessor& p,
                                                          juce::ToggleButton* a,
                                                          juce::ToggleButton* b,
                                                          std::function<void (bool, bool)> onChangeCallback)
    : processor (p),
      aButton (a),
      bButton (b),
      aAttachment (*p.apvts.getParameter ("a"),
                   [this] (float value)
                   {
                       // Any nonzero value counts as on. The buttons are relit before onChange, so
                       // TopBar reacts with them already matching the processor. No undo manager
                       // is passed.
                       const bool on = value != 0.0f;
                       changeCallback (on, true);
                       onChange (on, true);
                   },
                   nullptr),
      bAttachment (*p.apvts.getParameter ("b"),
                   [this] (float value)
                   {
                       const bool on = value != 0.0f;
                       changeCallback (on, false);
                       onChange (on, false);
                   },
                   nullptr),
      onChange (std::move (onChangeCallback))
{
    // Both attachment callbacks call onChange unchecked, and calling an empty std::function
    // throws.
    jassert (onChange != nullptr);

    // These run in the body, once onChange (declared after the attachments) exists, because each
    // reaches it. On the message thread they fire at once with the current values.
    aAttachment.sendInitialUpdate();
    bAttachment.sendInitialUpdate();

    aButton->onClick = [this] { handleClick (*aButton, aAttachment); };
    bButton->onClick = [this] { handleClick (*bButton, bAttachment); };
}

void TopBar::SplitTestingAttachments::handleClick (juce::ToggleButton& button, juce::ParameterAttachment& attachment)
{
    // The button has already flipped itself: only switching a side on means anything. The processor
    // switches inside the parameter's notification and tells the host and the editor here, outside it.
    if (button.getToggleState())
    {
        attachment.setValueAsCompleteGesture (1.0f);
        processor.tellChanges();
    }

    // Runs also when a click switched a button off. Clicking lit A flips it off and writes
    // nothing, and this relights A from isAActive, so the pair acts as radio buttons.
    changeCallback (true, &button == aButton);
}

void TopBar::SplitTestingAttachments::changeCallback (bool, bool)
{
    // The lit button is the live slot's. The processor switches the other side off as it switches, so
    // nothing is set from here (this runs inside the parameter's notification).
    const bool aLive = processor.isAActive;
    aButton->setToggleState (aLive, juce::dontSendNotification);
    bButton->setToggleState (! aLive, juce::dontSendNotification);
}
