// A change of mode or slot while the window is open: every paint from then on, the first one included,
// draws every label and control in the new scheme, and the window then looks exactly as one opened in
// that scheme.
#include "EditorTestHelpers.h"
#include "RepaintRecorder.h"

using namespace tavrel::test;

namespace
{
struct SchemeStep
{
    int mode;
    bool slotB;
};

// Each step changes the mode, the slot or both, so that every colour changes at least once.
constexpr SchemeStep steps[] = {
    { 3, false }, { 3, true }, { 1, true }, { 5, true }, { 2, false }, { 4, true }, { 1, false },
};

juce::Label& labelShowing (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return *label;

    throw std::runtime_error ("no label " + text.toStdString());
}

juce::Colour textColourOf (juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

bool drawsColour (juce::Component& c, juce::Colour colour)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

/** The number of pixels in which two pictures of the window (or of the same part of it) differ, leaving
    out the areas given. */
int differingPixels (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& leftOut)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && ! leftOut.containsPoint ({ x, y }))
                ++count;

    return count;
}
} // namespace

class EditorColoursTest : public EditorTest
{
protected:
    /** Changes the slot and then the mode as a host does (the slot first: a switch brings the other
        slot's mode along), lets the asynchronous updates run, then runs the editor's timer once. */
    void changeScheme (const SchemeStep& step)
    {
        switchSlot (step.slotB ? "b" : "a", 1.0f);
        setParam ("mode", (float) step.mode);
        pumpMessages (20);
        tick();
    }

    /** The whole window with the same help text on show and the browsers' modified marks up to date. */
    juce::Image picture()
    {
        editor->mouseMove (mouseEventOver (topBar().randomizeButton));
        topBar().presetSelectorA.timerCallback();
        topBar().presetSelectorB.timerCallback();
        pumpMessages (20);
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    /** The title bar's two sliders: their look re-fits its curves in place at every paint, so in a
        window painted many times their edges may lie a rounding step away from a new window's. */
    juce::RectangleList<int> titleBarSliders()
    {
        juce::RectangleList<int> areas;

        for (const auto* id : { "EchoOffset", "DiffQuality" })
            if (auto* slider = findByID (*editor, id))
                areas.add (editor->getLocalArea (slider, slider->getLocalBounds()));

        return areas;
    }
};

TEST_F (EditorColoursTest, TheTimersRepaintRecoloursEveryLabelAndControl)
{
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("mode " + std::to_string (step.mode) + (step.slotB ? " B" : " A"));
        changeScheme (step);

        ASSERT_EQ (processor.currentMode.load(), step.mode);
        ASSERT_EQ (processor.isAActive.load(), ! step.slotB);
        const auto scheme = PluginColours::getCurrentScheme (processor);

        // Nothing is painted in between (the window is not on screen): the timer set these colours.
        EXPECT_EQ (textColourOf (editor->descriptionLabel), scheme.text);

        auto& titleBar = editor->titleBar;
        EXPECT_EQ (textColourOf (titleBar.titleLabel), scheme.text);
        EXPECT_EQ (textColourOf (labelShowing (titleBar, "Diff Quality")), scheme.text);
        EXPECT_EQ (textColourOf (labelShowing (titleBar, "Echo Offset")),
                   scheme.text.withAlpha (step.mode == 1 ? 0.3f : 1.0f));

        EXPECT_EQ (textColourOf (labelShowing (editor->modeSelectBar, "Mode")), scheme.background);
        EXPECT_EQ (textColourOf (labelShowing (editor->modeSelectBar, "Dist")), scheme.background);

        EXPECT_EQ (textColourOf (topBar().presetLabel), scheme.background);

        for (auto* selector : { &topBar().presetSelectorA, &topBar().presetSelectorB })
        {
            EXPECT_EQ (selector->dropdownLook.backgroundColour, scheme.background);
            EXPECT_EQ (selector->dropdownLook.textColour, scheme.text);
            EXPECT_TRUE (drawsColour (selector->prevPresetButton, scheme.text));
            EXPECT_TRUE (drawsColour (selector->nextPresetButton, scheme.text));
        }
    }
}

TEST_F (EditorColoursTest, AWindowRecolouredInPlaceLooksLikeOneOpenedInThatScheme)
{
    prepare();
    tick();

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("mode " + std::to_string (step.mode) + (step.slotB ? " B" : " A"));
        changeScheme (step);
        const auto recoloured = picture();

        closeEditor();
        openEditor();
        tick();
        pumpMessages (20);

        EXPECT_EQ (differingPixels (recoloured, picture(), titleBarSliders()), 0);
    }
}

TEST_F (EditorColoursTest, ThePaintsRightAfterAChangeAreAlreadyInTheNewScheme)
{
    // Changes made on the message thread (a host writing there, the mode box, the A/B buttons). The window
    // paints the areas the change asks for as soon as it can, and may paint all of itself, before the
    // editor's timer has seen the change.
    struct Change
    {
        const char* name;
        SchemeStep from, to;
    };

    const Change changes[] = {
        { "mode in slot A", { 1, false }, { 3, false } },
        { "mode in slot B", { 2, true }, { 5, true } },
        { "slot A to B", { 4, false }, { 4, true } },
        { "slot B to A", { 3, true }, { 3, false } },
    };

    prepare();
    tick();

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        changeScheme (change.to); // the slot switched to keeps this mode
        changeScheme (change.from);
        picture(); // on show in the old scheme

        editor->stopTimer();
        auto& recorder = RepaintRecorder::attachTo (*editor);
        recorder.clear();

        if (change.to.slotB != change.from.slotB)
            switchSlot (change.to.slotB ? "b" : "a", 1.0f);

        if (change.to.mode != change.from.mode)
            setParam ("mode", (float) change.to.mode);

        ASSERT_EQ (processor.currentMode.load(), change.to.mode);
        ASSERT_EQ (processor.isAActive.load(), ! change.to.slotB);

        juce::RectangleList<int> asked;
        for (const auto& area : recorder.areas)
            asked.add (area);
        if (recorder.wholeRepaints > 0)
            asked.add (editor->getLocalBounds());
        asked.consolidate();
        editor->setCachedComponentImage (nullptr);
        ASSERT_FALSE (asked.isEmpty());

        // The areas asked for, each painted alone, then the whole window.
        std::vector<std::pair<juce::Rectangle<int>, juce::Image>> askedPictures;
        for (const auto& area : asked)
            askedPictures.emplace_back (area, editor->createComponentSnapshot (area, true, 1.0f));

        const auto whole = picture();
        EXPECT_TRUE (processor.needsRepaint.load()); // the timer has not run
        const auto sliders = titleBarSliders();

        closeEditor();
        openEditor();
        tick();
        pumpMessages (20);
        const auto fresh = picture();

        // A part painted alone blends the pixels along its edges a little differently from the whole
        // window, so each is compared with the same part of the new window painted alone.
        for (const auto& [area, image] : askedPictures)
        {
            auto leftOut = sliders;
            leftOut.offsetAll (-area.getPosition());
            EXPECT_EQ (differingPixels (image, editor->createComponentSnapshot (area, true, 1.0f), leftOut), 0)
                << area.toString();
        }

        EXPECT_EQ (differingPixels (whole, fresh, sliders), 0);
    }
}
