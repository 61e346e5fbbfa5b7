// Reset, lock and randomize, and the looks of the two icon buttons.
#include "EditorTestHelpers.h"

using namespace tavrel::test;

// The fixture's click fires the button and then pumps messages, so asynchronous handlers run
// before the assertions.
class EditorButtonsTest : public EditorTest
{
protected:
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }

    // The parameter IDs that the lock keeps out of preset loads.
    const std::vector<juce::String> dryWet { "dry", "wet" };
};

TEST_F (EditorButtonsTest, ResetRaisesTheFlushRequestUntilTheEngineTakesIt)
{
    ASSERT_FALSE (processor.flushRequested.load());
    click (editor->resetButton);
    EXPECT_TRUE (processor.flushRequested.load());
    // flushRequested is a single atomic flag, so a second click leaves it set rather than
    // counting.
    click (editor->resetButton); // any number of clicks: one request
    EXPECT_TRUE (processor.flushRequested.load());

    // Only a block processed on a prepared processor takes and clears the request.
    prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.processBlock (buffer, midi);
    // The play head is a local object, so it is detached again before it goes out of scope.
    processor.setPlayHead (nullptr);
    EXPECT_FALSE (processor.flushRequested.load());
}

TEST_F (EditorButtonsTest, LockSetsTheProcessorAndBothBrowsersLockedLists)
{
    // One click must set the button, the processor's flag and both browsers' locked lists
    // together.
    click (editor->lockButton);
    EXPECT_TRUE (editor->lockButton.getToggleState());
    EXPECT_TRUE (processor.lockDryWet.load());
    EXPECT_EQ (topBar().presetSelectorA.lockedParams, dryWet);
    EXPECT_EQ (topBar().presetSelectorB.lockedParams, dryWet);

    click (editor->lockButton);
    EXPECT_FALSE (editor->lockButton.getToggleState());
    EXPECT_FALSE (processor.lockDryWet.load());
    EXPECT_TRUE (topBar().presetSelectorA.lockedParams.empty());
    EXPECT_TRUE (topBar().presetSelectorB.lockedParams.empty());

    // Clicked before preparation: the later one-time start repeats the same state.
    click (editor->lockButton);
    // The lock state from the click above must survive preparation and the first timer tick.
    prepare();
    tick();
    EXPECT_TRUE (editor->lockButton.getToggleState());
    EXPECT_TRUE (processor.lockDryWet.load());
    EXPECT_EQ (topBar().presetSelectorB.lockedParams, dryWet);
}

TEST_F (EditorButtonsTest, LockingChangesNoParameter)
{
    setParam ("dry", 0.3f);
    setParam ("wet", 0.6f);
    click (editor->lockButton);
    EXPECT_FLOAT_EQ (param ("dry"), 0.3f);
    EXPECT_FLOAT_EQ (param ("wet"), 0.6f);
}

TEST_F (EditorButtonsTest, RandomizeGivesTheLiveSlotNewSoundButKeepsDryAndWet)
{
    setParam ("dry", 0.3f);
    setParam ("wet", 0.6f);

    // Takes a snapshot of every sound parameter before randomizing.
    const auto& ids = OstinelAudioProcessor::getSoundParameterIDs();
    std::vector<float> before;
    for (const auto& id : ids)
        before.push_back (param (id));

    click (topBar().randomizeButton);

    int changed = 0;
    for (int i = 0; i < ids.size(); ++i)
        if (param (ids[i]) != before[(size_t) i])
            ++changed;

    // Randomizing must change more than ten sound parameters while leaving dry and wet as they
    // were.
    EXPECT_GT (changed, 10);
    EXPECT_FLOAT_EQ (param ("dry"), 0.3f);
    EXPECT_FLOAT_EQ (param ("wet"), 0.6f);
    EXPECT_FALSE (processor.flushRequested.load()); // randomize is not a preset load
}

namespace
{
/** Bounds of the pixels a button's icon covers, drawn alone on a transparent image. */
juce::Rectangle<int> iconExtent (juce::Button& button, bool down)
{
    // A cleared ARGB image means only pixels the look draws have any alpha.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);

    // Toggle buttons such as the lock are drawn through drawToggleButton, and the others through
    // drawButtonBackground with an empty colour.
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&button))
        button.getLookAndFeel().drawToggleButton (g, *toggle, false, down);
    else
        button.getLookAndFeel().drawButtonBackground (g, button, {}, false, down);

    // The bounds start inverted. An alpha threshold of 0x40 leaves out faint anti-aliased fringes.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    // Returns an empty rectangle when no pixel passed the threshold. One is added to right and
    // bottom because leftTopRightBottom takes exclusive edges.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

TEST_F (EditorButtonsTest, IconsFillTheirButtonsAndShrinkWhilePressed)
{
    // At the default width the lock button is 58 x 24 and the reset button 24 x 24.
    auto& lock = editor->lockButton;
    auto& reset = editor->resetButton;
    // ASSERT_EQ is used because the expected sizes below hold only at these widths.
    ASSERT_EQ (lock.getBounds().getWidth(), 58);
    ASSERT_EQ (reset.getBounds().getWidth(), 24);

    lock.setToggleState (true, juce::dontSendNotification);
    const auto closed = iconExtent (lock, false);
    EXPECT_NEAR (closed.getHeight(), 24, 1);
    EXPECT_NEAR (closed.getWidth(), 23, 1.5);
    EXPECT_NEAR (closed.getCentreX(), 29, 1);

    lock.setToggleState (false, juce::dontSendNotification);
    const auto open = iconExtent (lock, false);
    EXPECT_NEAR (open.getHeight(), 24, 1);
    EXPECT_NEAR (open.getWidth(), 33, 1.5);

    const auto openDown = iconExtent (lock, true); // a tenth of the height off each side
    // 24 × 0.1 = 2.4 comes off each side, leaving about 19.2.
    EXPECT_NEAR (openDown.getHeight(), 24 - 2 * 2.4, 1);

    const auto arrow = iconExtent (reset, false);
    EXPECT_NEAR (arrow.getHeight(), 24, 1);
    EXPECT_NEAR (arrow.getWidth(), 20, 1.5);

    const auto arrowDown = iconExtent (reset, true); // a tenth of the width off each side
    EXPECT_NEAR (arrowDown.getHeight(), 24 - 2 * 2.4, 1);
}

TEST_F (EditorButtonsTest, IconsUseTheSchemesTextColour)
{
    // Slot B in mode 4 selects a scheme whose textFlipped colour must appear exactly in at least
    // one pixel of each icon.
    switchSlot ("b", 1.0f);
    setParam ("mode", 4.0f);

    for (juce::Button* button : { (juce::Button*) &editor->resetButton, (juce::Button*) &editor->lockButton })
    {
        const auto image = button->createComponentSnapshot (button->getLocalBounds());
        bool found = false;
        for (int y = 0; y < image.getHeight() && ! found; ++y)
            for (int x = 0; x < image.getWidth() && ! found; ++x)
                found = image.getPixelAt (x, y) == PluginColours::Chaos::textFlipped;
        EXPECT_TRUE (found);
    }
}

TEST_F (EditorButtonsTest, ReopeningTheEditorManyTimesKeepsTheProcessorsState)
{
    // Preparing and ticking first runs the one-time start before the editor is reopened.
    prepare();
    tick();

    click (editor->lockButton);
    setParam ("feedback", 0.7f);
    // Switching to B keeps A's feedback of 0.7 in presetParamsA.
    click (topBar().bButton);        // slot A waits with feedback 0.7
    setParam ("mode", 3.0f);
    setParam ("feedback", 0.2f);

    const auto& ids = OstinelAudioProcessor::getSoundParameterIDs();
    std::vector<float> before;
    for (const auto& id : ids)
        before.push_back (param (id));

    // Reopens 25 times at widths from 550 to 1510, each with height width / 1.5.
    for (int i = 0; i < 25; ++i)
    {
        closeEditor();
        openEditor();
        tick();
        tick();
        editor->setSize (550 + 40 * i, (int) ((550 + 40 * i) / 1.5));
    }

    for (int i = 0; i < ids.size(); ++i)
        EXPECT_FLOAT_EQ (param (ids[i]), before[(size_t) i]) << ids[i];

    // The a and b parameters still show slot B as live.
    EXPECT_EQ (param ("a"), 0.0f);
    EXPECT_EQ (param ("b"), 1.0f);
    EXPECT_FALSE (processor.isAActive.load());
    EXPECT_TRUE (processor.lockDryWet.load());
    EXPECT_TRUE (editor->lockButton.getToggleState());
    EXPECT_FLOAT_EQ (processor.presetParamsA.feedback, 0.7f);
    EXPECT_EQ (processor.currentMode.load(), 3);
    // A's browser stays hidden while B is live.
    EXPECT_FALSE (topBar().presetSelectorA.isVisible());

    // Back to A brings its sound back.
    click (topBar().aButton);
    EXPECT_FLOAT_EQ (param ("feedback"), 0.7f);
}

TEST_F (EditorButtonsTest, SaveButtonsShowOnlyTheLooksCaption)
{
    // The look draws "Save" from the component ID; the button's own text must not be drawn over it
    // (JUCE would draw it in white, which no scheme uses).
    for (bool slotB : { false, true })
    {
        SCOPED_TRACE (slotB ? "slot B" : "slot A");
        switchSlot (slotB ? "b" : "a", 1.0f);
        // Picks the save button of the slot that is live.
        auto& save = (slotB ? topBar().presetSelectorB : topBar().presetSelectorA).saveButton;
        ASSERT_TRUE (save.isVisible());

        const auto image = save.createComponentSnapshot (save.getLocalBounds());
        int white = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.97f)
                    ++white;

        EXPECT_EQ (white, 0);
    }
}
