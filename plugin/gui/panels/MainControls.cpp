/*
 * Builds the main panel: knobs, slide switches, time-mode buttons and two meters. Each control
 * gets a component ID that the look classes read to choose their drawing and captions. Each is
 * attached to a processor parameter and given a "description" property. The four delay-time knobs
 * share one area and only one of them is shown; onModeChange picks it, both from the time-mode
 * attachments' callback and once at the end of construction. resized cuts the bounds into meter
 * strips, left and right columns of 3 x 2 knob cells, and a middle column holding the Duck knobs,
 * the switches, the time knob and the mode strip.
 */
#include "gui/panels/MainControls.h"

#include "PluginProcessor.h"

namespace
{
    // Both helpers truncate toward zero, so divided (100, 3.3f) is 30.
    int scaled (int value, float factor) noexcept { return (int) ((float) value * factor); }
    int divided (int value, float divisor) noexcept { return (int) ((float) value / divisor); }

    // One text is shared by all four time knobs, through the property copy in the constructor.
    const char* const timeDescription = "Control how much the dry signal is delayed.";
}

MainControls::MainControls (OstinelAudioProcessor& p)
    : leftMeter (p),
      rightMeter (p),
      processor (p),
      knobLook (p),
      timeModeLook (p),
      switchLook (p),
      timeModeAttachments (p, &msButton, &nrmButton, &tripButton, &dotButton,
                           [this] (int index) { onModeChange (index); })
{
    struct Knob
    {
        juce::Slider& slider;
        const char* componentID;
        const char* description;
    };

    // These IDs must match the ones RotarySliderLook tests ("Time Ms", "Spread", etc.) for the
    // value labels to appear. A null description leaves the knob without a "description" property.
    const Knob knobs[] = {
        { diffAmtKnob, "Diff Amt", "Diffusion amount controls the buildup in echo density making the delayed sound "
                                   "more diffused." },
        { diffSizeKnob, "Diff Size", "Diffusion size controls the apparent size of the space the echoes are "
                                     "diffused in." },
        { lowCutKnob, "Low Cut", "Low cut controls the cutoff of a high pass filter for the wet signal." },
        { highCutKnob, "High Cut", "High cut controls the cutoff of a low pass filter for the wet signal." },
        { duckAttackKnob, "Duck Att", "Duck attack controls the speed in which the wet signal ducks the dry signal." },
        { duckReleaseKnob, "Duck Rel", "Duck release controls the speed in which the wet signal fades back in after "
                                       "a duck." },
        { duckKnob, "Duck", "Duck makes space for the dry signal by sidechaining the wet signal." },
        { timeMsKnob, "Time Ms", timeDescription },
        { timeNrmKnob, "Time Nrm", nullptr },
        { timeTripKnob, "Time Trip", nullptr },
        { timeDotKnob, "Time Dot", nullptr },
        { dryKnob, "Dry", "Change the gain of the dry signal." },
        { wetKnob, "Wet", "Change the gain of the wet signal." },
        { modAmtKnob, "Mod Amt", "Modulation amount controls the amount of sinusoidal modulation added to the delay "
                                 "time." },
        { modRateKnob, "Mod Rate", "Modulation rate controls how fast the delay time modulator is oscillating." },
        { spreadKnob, "Spread", "Spread makes the wet signal wider using the Haas effect. When ping pong mode is "
                                "enabled, this controls the panning." },
        { distortionKnob, "Distortion", "Controls the amount of distortion added to the wet signal using the "
                                        "selected type in the \"Dist\" dropdown menu." },
        { feedbackKnob, "Feedback", "Feedback controls the number of echoes. No feedback results in a single echo." },
        { tapeKnob, "Tape", "Add random flutter and constant wow characteristic of an analog tape delay." },
    };

    struct Button
    {
        juce::ToggleButton& button;
        const char* componentID;
        const char* description;
    };

    const Button buttons[] = {
        { pipoButton, "PiPo", "PiPo toggles ping pong mode. Use the \"Spread\" slider to control stereo separation." },
        { monoButton, "Mono", "Mono folds the wet signal to the center of the stereo field." },
        { msButton, "ms", "Switch to millisecond mode." },
        { nrmButton, "nrm", "Switch to normal sync mode." },
        { tripButton, "trip", "Switch to triplet sync mode." },
        { dotButton, "dot", "Switch to dotted sync mode." },
    };

    for (auto& knob : knobs)
    {
        knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // There is no text box because RotarySliderLook draws each knob's label itself.
        knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.slider.setComponentID (knob.componentID);
        knob.slider.setLookAndFeel (&knobLook);
    }

    for (auto& button : buttons)
        button.button.setComponentID (button.componentID);

    pipoButton.setLookAndFeel (&switchLook);
    monoButton.setLookAndFeel (&switchLook);

    for (auto* button : { &msButton, &nrmButton, &tripButton, &dotButton })
        button->setLookAndFeel (&timeModeLook);

    struct KnobAttachment
    {
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterID;
        juce::Slider& knob;
    };

    const KnobAttachment knobAttachments[] = {
        { diffAmtAttachment, "diffAmt", diffAmtKnob },
        { diffSizeAttachment, "diffSize", diffSizeKnob },
        { lowCutAttachment, "lowCut", lowCutKnob },
        { highCutAttachment, "highCut", highCutKnob },
        { duckAttachment, "duck", duckKnob },
        { duckAttackAttachment, "duckAttack", duckAttackKnob },
        { duckReleaseAttachment, "duckRelease", duckReleaseKnob },
        { feedbackAttachment, "feedback", feedbackKnob },
        { timeMsAttachment, "timeMs", timeMsKnob },
        { timeNrmAttachment, "timeNrm", timeNrmKnob },
        { timeTripAttachment, "timeTrip", timeTripKnob },
        { timeDotAttachment, "timeDot", timeDotKnob },
        { dryAttachment, "dry", dryKnob },
        { wetAttachment, "wet", wetKnob },
        { modAmtAttachment, "modAmt", modAmtKnob },
        { modRateAttachment, "modRate", modRateKnob },
        { spreadAttachment, "spread", spreadKnob },
        { distortionAttachment, "distortion", distortionKnob },
        { tapeAttachment, "tape", tapeKnob },
    };

    for (auto& a : knobAttachments)
        a.attachment = std::make_unique<SliderAttachment> (processor.apvts, a.parameterID, a.knob);

    // Only the two switches get ButtonAttachments; the four time-mode buttons are bound through
    // timeModeAttachments.
    pipoAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "pipo", pipoButton);
    monoAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "mono", monoButton);

    // Order of addition decides which control lies on top where two overlap ("Duck Att" and
    // "Duck Rel" over "Duck"; "Time Dot" over the other time knobs).
    for (auto* child : std::initializer_list<juce::Component*> {
             &diffAmtKnob, &diffSizeKnob, &lowCutKnob, &highCutKnob, &duckKnob, &duckAttackKnob, &duckReleaseKnob,
             &timeMsKnob, &timeNrmKnob, &timeTripKnob, &timeDotKnob, &dryKnob, &wetKnob, &modAmtKnob, &modRateKnob,
             &spreadKnob, &distortionKnob, &feedbackKnob, &tapeKnob,
             &pipoButton, &monoButton, &msButton, &nrmButton, &tripButton, &dotButton })
        addAndMakeVisible (child);

    for (auto& knob : knobs)
        if (knob.description != nullptr)
            knob.slider.getProperties().set ("description", knob.description);

    for (auto* timeKnob : { &timeNrmKnob, &timeTripKnob, &timeDotKnob })
        timeKnob->getProperties() = timeMsKnob.getProperties();

    for (auto& button : buttons)
        button.button.getProperties().set ("description", button.description);

    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    // Adding made every time knob visible again: show the active mode's knob. With several modes on,
    // the last one wins; with none on, all four stay visible.
    const char* const timeModeIDs[] = { "ms", "nrm", "trip", "dot" };

    // A nonzero raw value counts as on.
    for (int index = 0; index < 4; ++index)
        if (processor.apvts.getRawParameterValue (timeModeIDs[index])->load() != 0.0f)
            onModeChange (index);
}

void MainControls::onModeChange (int index)
{
    juce::Slider* const timeKnobs[] = { &timeMsKnob, &timeNrmKnob, &timeTripKnob, &timeDotKnob };
    // An index outside 0 to 3 falls back to the millisecond knob.
    auto* shown = juce::isPositiveAndBelow (index, 4) ? timeKnobs[index] : &timeMsKnob;

    for (auto* knob : timeKnobs)
    {
        const bool show = knob == shown;
        knob->setVisible (show);
        // The knobs other than the shown one are both hidden and made to ignore clicks, so they
        // can't catch input in the area they share with it.
        knob->setInterceptsMouseClicks (show, show);
    }
}

void MainControls::paint (juce::Graphics&)
{
    // Transparent: the knobs, switches and meters draw themselves over the editor's background.
}

void MainControls::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // With w = 720, the left meter takes 30 px; the right meter takes 690 / 24 = 28 px, leaving
    // 662. Two cuts of 18 px then give a controlArea 626 px wide.
    fullArea = getLocalBounds();
    leftMeterArea = fullArea.removeFromLeft (divided (w, 24.0f));
    rightMeterArea = fullArea.removeFromRight (divided (fullArea.getWidth(), 24.0f));

    controlArea = fullArea;
    controlArea.removeFromLeft (divided (controlArea.getWidth(), 35.0f));
    controlArea.removeFromRight (divided (controlArea.getWidth(), 35.0f));

    // The rows are cut from a band H high starting H/30 down, so the bottom row runs past the panel's
    // edge and is clipped there.
    const auto top = divided (h, 30.0f);
    auto band = controlArea.withY (top).withHeight (h);
    auto rows = band;
    // With h = 300, top is 10 and each of the three rows is 100 px tall, so row3 ends at 310.
    const auto row1 = rows.removeFromTop (divided (h, 3.0f));
    const auto row2 = rows.removeFromTop (row1.getHeight());
    const auto row3 = rows;

    // Each row is narrowed to the column's x and width. Its left cell gets the truncated half and
    // the right cell the rest: a 189 px column splits into 94 and 95.
    const auto splitColumn = [&] (juce::Rectangle<int> column, juce::Rectangle<int>* cells[3][2])
    {
        const juce::Rectangle<int> rowAreas[] = { row1, row2, row3 };
        const auto leftWidth = scaled (column.getWidth(), 0.5f);

        for (int r = 0; r < 3; ++r)
        {
            auto row = rowAreas[r].withX (column.getX()).withWidth (column.getWidth());
            *cells[r][0] = row.removeFromLeft (leftWidth);
            *cells[r][1] = row;
        }
    };

    middleArea = band;
    // A 626 px control area gives side columns of 189 px each, leaving 248 px for the middle
    // column.
    const auto leftColumn = middleArea.removeFromLeft (divided (controlArea.getWidth(), 3.3f));
    const auto rightColumn = middleArea.removeFromRight (leftColumn.getWidth());

    juce::Rectangle<int>* leftCells[3][2] = { { &diffAmtArea, &diffSizeArea },
                                              { &lowCutArea, &highCutArea },
                                              { &tapeArea, &distortionArea } };
    juce::Rectangle<int>* rightCells[3][2] = { { &modAmtArea, &modRateArea },
                                               { &feedbackArea, &spreadArea },
                                               { &dryArea, &wetArea } };
    // The cells are written through the pointers, so this fills the named area members.
    splitColumn (leftColumn, leftCells);
    splitColumn (rightColumn, rightCells);

    // Middle column, top row: "Duck" about as wide as a left-column knob, its two side knobs moved
    // towards it and a little down, overlapping it.
    const auto x1 = middleArea.getX();
    const auto dm = middleArea.getWidth();
    const auto r = row1.getHeight();
    const auto k = diffAmtArea.getWidth();
    // f is the space left on each side of a Duck knob as wide as diffAmtArea. With dm = 248 and k
    // = 94, f and g are both 77 and Duck is 94 wide. Attack then spans x1+11 to x1+88, which
    // overlaps Duck from x1+77. The clamps keep every width non-negative when dm < k.
    const auto f = juce::jmax (0, juce::jmin (dm, (dm - k) / 2));
    const auto g = juce::jmax (0, juce::jmin (dm - f, f));
    duckArea = { x1 + f, top, dm - f - g, r };
    duckAttackArea = { x1 + divided (f, 7.0f), top + divided (r, 18.0f), f, r };
    duckReleaseArea = { x1 + dm - g - divided (f, 7.0f), top + divided (r, 18.0f), g, r };

    // Below it: an upper block with "PiPo", the time knob and "Mono", and the time-mode strip at the bottom.
    auto lower = middleArea.withTrimmedTop (r);
    // With the numbers above, lower is 200 px tall. The strip takes 46 px of it and the upper
    // block keeps 154 px, inset 12 px on each side to a width of 224.
    const auto strip = lower.removeFromBottom (divided (lower.getHeight(), 4.3f));
    auto upper = lower.reduced (divided (dm, 20.0f), 0);

    // A 224 px block splits into 56 px switch cells and a 112 px time cell.
    auto pipoCell = upper.removeFromLeft (scaled (upper.getWidth(), 0.25f));
    auto monoCell = upper.removeFromRight (pipoCell.getWidth());
    auto timeCell = upper;

    // Each switch cell loses a sixth of its width on each side and a quarter of its height at top
    // and bottom, so a 56 x 154 cell becomes 38 x 78.
    pipoArea = pipoCell.reduced (divided (pipoCell.getWidth(), 6.0f), scaled (pipoCell.getHeight(), 0.25f));
    monoArea = monoCell.reduced (divided (monoCell.getWidth(), 6.0f), scaled (monoCell.getHeight(), 0.25f));
    timeKnobArea = timeCell.reduced (divided (timeCell.getWidth(), 11.0f), divided (timeCell.getHeight(), 11.0f));
    timeKnobArea.translate (0, divided (timeKnobArea.getHeight(), 30.0f));

    // The strip is cut from the full middle width, not the inset block: 248 x 46 becomes 186 x 26,
    // then moves up by 4 px.
    timeModeStrip = strip.reduced (scaled (strip.getWidth(), 0.125f), divided (strip.getHeight(), 4.3f));
    timeModeStrip.translate (0, -divided (timeModeStrip.getHeight(), 6.0f));
    auto buttonsStrip = timeModeStrip;
    // Each of the first three buttons gets a truncated quarter, 46 px of 186, and "dot" takes the
    // remaining 48 px.
    const auto buttonWidth = scaled (buttonsStrip.getWidth(), 0.25f);
    const auto msArea = buttonsStrip.removeFromLeft (buttonWidth);
    const auto nrmArea = buttonsStrip.removeFromLeft (buttonWidth);
    const auto tripArea = buttonsStrip.removeFromLeft (buttonWidth);
    const auto dotArea = buttonsStrip;

    // The meters start a little lower and run past the bottom edge.
    const auto meterShift = scaled (h, 0.03125f);
    leftMeterArea.translate (0, meterShift);
    rightMeterArea.translate (0, meterShift);

    diffAmtKnob.setBounds (diffAmtArea);
    diffSizeKnob.setBounds (diffSizeArea);
    lowCutKnob.setBounds (lowCutArea);
    highCutKnob.setBounds (highCutArea);
    duckKnob.setBounds (duckArea);
    duckAttackKnob.setBounds (duckAttackArea);
    duckReleaseKnob.setBounds (duckReleaseArea);

    for (auto* timeKnob : { &timeMsKnob, &timeNrmKnob, &timeTripKnob, &timeDotKnob })
        timeKnob->setBounds (timeKnobArea);

    dryKnob.setBounds (dryArea);
    wetKnob.setBounds (wetArea);
    modAmtKnob.setBounds (modAmtArea);
    modRateKnob.setBounds (modRateArea);
    spreadKnob.setBounds (spreadArea);
    distortionKnob.setBounds (distortionArea);
    feedbackKnob.setBounds (feedbackArea);
    tapeKnob.setBounds (tapeArea);
    pipoButton.setBounds (pipoArea);
    monoButton.setBounds (monoArea);
    msButton.setBounds (msArea);
    nrmButton.setBounds (nrmArea);
    tripButton.setBounds (tripArea);
    dotButton.setBounds (dotArea);
    leftMeter.setBounds (leftMeterArea);
    rightMeter.setBounds (rightMeterArea);
}
