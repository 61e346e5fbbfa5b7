// The A/B buttons as a radio pair over "a" and "b", and which preset browser the top bar shows.
#include "EditorTestHelpers.h"

#include <thread>

using namespace tavrel::test;

namespace
{
/** Records what the host hears about "a" and "b": value changes and gestures, in order. */
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (OstinelAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return p->paramID;
        return {};
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const auto id = idOf (index);
        if (id == "a" || id == "b")
            events.add (id + "=" + juce::String (value, 1));
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const auto id = idOf (index);
        if (id == "a" || id == "b")
            events.add (id + " begin");
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const auto id = idOf (index);
        if (id == "a" || id == "b")
            events.add (id + " end");
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    OstinelAudioProcessor& processor;
    juce::StringArray events;
};
} // namespace

class SplitTestingTest : public EditorTest
{
protected:
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }

    bool aLit() { return topBar().aButton.getToggleState(); }
    bool bLit() { return topBar().bButton.getToggleState(); }
    bool showsA() { return topBar().presetSelectorA.isVisible(); }

    static bool takesClicks (juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, children);
        return self;
    }

    /** The slot is live, its button alone is lit, "a" and "b" say so and its browser is the one shown. */
    void expectLiveSlotShown (bool aLive)
    {
        EXPECT_EQ (aLit(), aLive);
        EXPECT_EQ (bLit(), ! aLive);
        EXPECT_EQ (param ("a"), aLive ? 1.0f : 0.0f);
        EXPECT_EQ (param ("b"), aLive ? 0.0f : 1.0f);
        EXPECT_EQ (processor.isAActive.load(), aLive);
        EXPECT_EQ (showsA(), aLive);
        expectOneBrowserShown();
    }

    void expectOneBrowserShown()
    {
        auto& a = topBar().presetSelectorA;
        auto& b = topBar().presetSelectorB;
        EXPECT_NE (a.isVisible(), b.isVisible());
        EXPECT_EQ (takesClicks (a), a.isVisible());
        EXPECT_EQ (takesClicks (b), b.isVisible());
    }
};

TEST_F (SplitTestingTest, OpensWithALitAndSlotAsBrowser)
{
    EXPECT_TRUE (aLit());
    EXPECT_FALSE (bLit());
    EXPECT_TRUE (showsA());
    EXPECT_FALSE (topBar().presetSelectorB.isVisible());
}

TEST_F (SplitTestingTest, ClickingTheUnlitSideSwitchesSlotsAsOneGesturePlusOnePlainChange)
{
    HostRecorder host (processor);
    setParam ("feedback", 0.8f); // slot A's sound

    click (topBar().bButton);

    EXPECT_EQ (param ("b"), 1.0f);
    EXPECT_EQ (param ("a"), 0.0f);
    EXPECT_FALSE (aLit());
    EXPECT_TRUE (bLit());
    EXPECT_FALSE (processor.isAActive.load());
    EXPECT_FALSE (showsA());
    EXPECT_FLOAT_EQ (param ("feedback"), 0.5f); // slot B still holds the defaults
    EXPECT_EQ (host.events.joinIntoString (","), "b begin,b=1.0,b end,a=0.0");

    host.events.clear();
    click (topBar().aButton);

    EXPECT_TRUE (aLit());
    EXPECT_FALSE (bLit());
    EXPECT_TRUE (processor.isAActive.load());
    EXPECT_TRUE (showsA());
    EXPECT_FLOAT_EQ (param ("feedback"), 0.8f);
    EXPECT_EQ (host.events.joinIntoString (","), "a begin,a=1.0,a end,b=0.0");
}

TEST_F (SplitTestingTest, ClickingTheLitSideChangesNothingAndKeepsItLit)
{
    HostRecorder host (processor);

    click (topBar().aButton);

    EXPECT_TRUE (aLit());
    EXPECT_FALSE (bLit());
    EXPECT_EQ (param ("a"), 1.0f);
    EXPECT_EQ (param ("b"), 0.0f);
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (SplitTestingTest, OpeningRightAfterAHostSwitchShowsItAndTellsTheHost)
{
    // The host chooses A while B is live, with no editor open: the switch is made at once, and the host
    // has not been told yet that "b" went off.
    closeEditor();
    setParam ("feedback", 0.3f); // slot A's sound
    switchSlot ("b", 1.0f);
    setParam ("feedback", 0.6f); // slot B's
    setParam ("a", 1.0f);
    ASSERT_EQ (param ("b"), 0.0f);
    ASSERT_TRUE (processor.isAActive.load());

    HostRecorder host (processor);
    editor.reset (dynamic_cast<OstinelAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    expectLiveSlotShown (true);
    EXPECT_EQ (host.events.joinIntoString (","), "b=0.0");

    // Both sounds are where they belong.
    EXPECT_FLOAT_EQ (param ("feedback"), 0.3f);
    click (topBar().bButton);
    EXPECT_FLOAT_EQ (param ("feedback"), 0.6f);
}

TEST_F (SplitTestingTest, WhateverAAndBSayTheLiveSlotIsLitAndItsBrowserShown)
{
    // "a" and "b" both off (set without telling anyone, so no switch is asked for): nothing changes, and
    // the live slot keeps its button and its browser, so a preset picked there is filed under the slot
    // whose sound it changes.
    closeEditor();
    processor.apvts.getParameter ("a")->setValue (0.0f);
    HostRecorder host (processor);
    openEditor();

    EXPECT_TRUE (aLit());
    EXPECT_FALSE (bLit());
    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_TRUE (processor.isAActive.load());
    EXPECT_TRUE (showsA());
    expectOneBrowserShown();

    // The same with slot B live.
    closeEditor();
    switchSlot ("b", 1.0f);
    processor.apvts.getParameter ("b")->setValue (0.0f);
    ASSERT_FALSE (processor.isAActive.load());
    openEditor();
    EXPECT_FALSE (aLit());
    EXPECT_TRUE (bLit());
    EXPECT_FALSE (showsA());
    expectOneBrowserShown();
}

TEST_F (SplitTestingTest, HostSwitchingTheLitSideOffChoosesTheOtherSide)
{
    setParam ("feedback", 0.8f);

    switchSlot ("a", 0.0f);
    expectLiveSlotShown (false);
    EXPECT_FLOAT_EQ (param ("feedback"), 0.5f);

    switchSlot ("b", 0.0f);
    expectLiveSlotShown (true);
    EXPECT_FLOAT_EQ (param ("feedback"), 0.8f);
}

TEST_F (SplitTestingTest, HostSwitchingTheOtherSideOnActsLikeAClick)
{
    switchSlot ("b", 1.0f);
    EXPECT_FALSE (aLit());
    EXPECT_TRUE (bLit());
    EXPECT_EQ (param ("a"), 0.0f);
    EXPECT_FALSE (showsA());

    switchSlot ("a", 1.0f);
    EXPECT_TRUE (aLit());
    EXPECT_FALSE (bLit());
    EXPECT_EQ (param ("b"), 0.0f);
    EXPECT_TRUE (showsA());
    expectOneBrowserShown();
}

TEST_F (SplitTestingTest, AutomationFromAnotherThreadReachesTheButtonsOnTheMessageThread)
{
    std::thread host ([this] { setParam ("b", 1.0f); });
    host.join();
    waitForSwitch();

    EXPECT_TRUE (bLit());
    EXPECT_FALSE (aLit());
    EXPECT_EQ (param ("a"), 0.0f);
    EXPECT_FALSE (showsA());
}

TEST_F (SplitTestingTest, SlotBIsDrawnInTheFlippedColours)
{
    click (topBar().bButton);
    const auto image = topBar().createComponentSnapshot (topBar().getLocalBounds());
    const auto& bar = topBar().barArea;

    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), 1), PluginColours::Normal::textFlipped);
    EXPECT_EQ (topBar().presetLabel.findColour (juce::Label::textColourId), PluginColours::Normal::backgroundFlipped);
    EXPECT_EQ (topBar().presetSelectorB.dropdownLook.backgroundColour, PluginColours::Normal::backgroundFlipped);
    EXPECT_EQ (topBar().presetSelectorB.dropdownLook.textColour, PluginColours::Normal::textFlipped);
}
