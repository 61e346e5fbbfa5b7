#include "PanelsTestHelpers.h"

#include "gui/panels/MainControls.h"

#include <thread>

using namespace tavrel::test;

namespace
{
const char* const modeIDs[] = { "ms", "nrm", "trip", "dot" };

/** The four buttons bound as one group, outside any panel, with the reported mode indices recorded. */
struct TimeModeButtonsTest : public ::testing::Test
{
    void setModes (std::array<int, 4> values)
    {
        for (int i = 0; i < 4; ++i)
            setParameter (processor.apvts, modeIDs[i], (float) values[(size_t) i]);
    }

    void build()
    {
        group = std::make_unique<MainControls::TimeModeButtonsAttachments> (
            processor, &buttons[0], &buttons[1], &buttons[2], &buttons[3],
            [this] (int index)
            {
                // Reported before any button changes.
                reported.push_back (index);
                litWhenReported.push_back (lit());
            });
    }

    /** Lit buttons as "1010", and the parameters the same way. */
    std::string lit() const
    {
        std::string s;
        for (auto& b : buttons)
            s += b.getToggleState() ? '1' : '0';
        return s;
    }

    std::string parameters()
    {
        std::string s;
        for (auto* id : modeIDs)
            s += getParameter (processor.apvts, id) != 0.0f ? '1' : '0';
        return s;
    }

    /** The delay time a block plays: whether in milliseconds, and the note value. Prepares the processor
        at 48 kHz and 120 bpm the first time. */
    std::tuple<bool, int> played()
    {
        if (! processor.prepared)
        {
            playHead.info.setBpm (120.0);
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (48000.0, 64);
        }

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
        const auto& live = processor.liveParams;
        return { live.ms, live.syncIndex };
    }

    void TearDown() override
    {
        group.reset();
        processor.setPlayHead (nullptr);
    }

    OstinelAudioProcessor processor;
    TestPlayHead playHead;
    juce::ToggleButton buttons[4];
    std::unique_ptr<MainControls::TimeModeButtonsAttachments> group;
    std::vector<int> reported;
    std::vector<std::string> litWhenReported;
};
} // namespace

TEST_F (TimeModeButtonsTest, ClickingAnUnlitButtonSwitchesItsModeOnAndTheOthersOff)
{
    build();
    ASSERT_EQ (lit(), "1000");
    reported.clear();
    litWhenReported.clear();
    HostRecorder host (processor);

    clickButton (buttons[2]);

    EXPECT_EQ (lit(), "0010");
    EXPECT_EQ (parameters(), "0010");
    EXPECT_EQ (reported, std::vector<int> { 2 });
    // The clicked button has flipped itself; nothing else has changed yet.
    EXPECT_EQ (litWhenReported, std::vector<std::string> { "1010" });
    // One gesture for the clicked mode; plain changes, without gestures, for the other three, made once
    // the clicked mode's change has been told, so that no parameter is set inside another's change.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin trip", "trip=1", "end trip", "ms=0", "nrm=0", "dot=0" }));
}

TEST_F (TimeModeButtonsTest, ClickingTheLitButtonChangesNothing)
{
    setModes ({ 0, 1, 0, 0 });
    build();
    reported.clear();
    HostRecorder host (processor);

    clickButton (buttons[1]);

    EXPECT_EQ (lit(), "0100");
    EXPECT_EQ (parameters(), "0100");
    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (TimeModeButtonsTest, InitialUpdatesKeepOnlyTheFirstModeThatIsOn)
{
    struct Case
    {
        std::array<int, 4> values;
        const char* expected;
        std::vector<int> reported;
        std::vector<std::string> hostEvents;
    };

    const Case cases[] = {
        { { 0, 1, 0, 1 }, "0100", { 1 }, { "ms=0", "trip=0", "dot=0" } },
        { { 1, 1, 1, 1 }, "1000", { 0 }, { "nrm=0", "trip=0", "dot=0" } },
        { { 0, 0, 1, 0 }, "0010", { 2 }, { "ms=0", "nrm=0", "dot=0" } },
        { { 0, 0, 0, 0 }, "0000", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        group.reset();
        setModes (c.values);
        reported.clear();
        for (auto& b : buttons)
            b.setToggleState (false, juce::dontSendNotification);

        HostRecorder host (processor);
        build();

        EXPECT_EQ (lit(), c.expected);
        EXPECT_EQ (parameters(), c.expected);
        EXPECT_EQ (reported, c.reported);
        EXPECT_EQ (host.events, c.hostEvents);
    }
}

TEST_F (TimeModeButtonsTest, OpeningOffTheMessageThreadKeepsTheModeTheEnginePlays)
{
    // Some hosts build the editor on a thread of their own; the buttons then follow their parameters only
    // when the message loop runs. The mode kept is still the first one on, which is the one the engine
    // already plays: opening the editor never changes the delay time.
    struct Case
    {
        std::array<int, 4> values;
        const char* expected;
    };

    const Case cases[] = {
        { { 0, 1, 0, 1 }, "0100" },
        { { 1, 1, 1, 1 }, "1000" },
        { { 0, 1, 1, 0 }, "0100" },
        { { 0, 0, 1, 1 }, "0010" },
        { { 0, 0, 0, 0 }, "0000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        group.reset();
        setParameter (processor.apvts, "timeNrm", 1.0f);
        setParameter (processor.apvts, "timeTrip", 2.0f);
        setParameter (processor.apvts, "timeDot", 3.0f);
        setModes (c.values);
        pumpMessages();
        const auto before = played();
        reported.clear();
        for (auto& b : buttons)
            b.setToggleState (false, juce::dontSendNotification);

        std::thread ([this] { build(); }).join();
        pumpMessages();

        EXPECT_EQ (lit(), c.expected);
        EXPECT_EQ (parameters(), c.expected);
        EXPECT_EQ (played(), before);

        const auto first = std::string (c.expected).find ('1');
        EXPECT_EQ (reported, first == std::string::npos ? std::vector<int> {} : std::vector<int> { (int) first });
    }
}

TEST_F (TimeModeButtonsTest, HostSwitchingAnotherModeOnActsLikeAClick)
{
    build();
    reported.clear();

    // On the message thread the button follows at once; the other modes go off right after the change.
    HostRecorder host (processor);
    setParameter (processor.apvts, "dot", 1.0f);
    EXPECT_EQ (reported, std::vector<int> { 3 });
    EXPECT_EQ (lit(), "1001");
    EXPECT_EQ (host.events, std::vector<std::string> { "dot=1" });
    pumpMessages();
    EXPECT_EQ (lit(), "0001");
    EXPECT_EQ (parameters(), "0001");
    EXPECT_EQ (host.events, (std::vector<std::string> { "dot=1", "ms=0", "nrm=0", "trip=0" }));

    // Switched off again before that: the others stay as they are.
    setParameter (processor.apvts, "trip", 1.0f);
    setParameter (processor.apvts, "trip", 0.0f);
    pumpMessages();
    EXPECT_EQ (parameters(), "0001");
    reported = { 3 };

    // The same from the host's own thread: it arrives through the message loop.
    setParameterFromAnotherThread (processor.apvts, "nrm", 1.0f);
    pumpMessages();
    EXPECT_EQ (reported, (std::vector<int> { 3, 1 }));
    EXPECT_EQ (lit(), "0100");
    EXPECT_EQ (parameters(), "0100");
}

TEST_F (TimeModeButtonsTest, HostSwitchingTheLitModeOffLeavesAllUnlit)
{
    build();
    reported.clear();
    HostRecorder host (processor);

    setParameter (processor.apvts, "ms", 0.0f);

    EXPECT_EQ (lit(), "0000");
    EXPECT_EQ (parameters(), "0000");
    EXPECT_TRUE (reported.empty());
    EXPECT_EQ (host.events, std::vector<std::string> { "ms=0" });

    // Any button can now be switched on again.
    clickButton (buttons[0]);
    EXPECT_EQ (lit(), "1000");
    EXPECT_EQ (parameters(), "1000");
    EXPECT_EQ (reported, std::vector<int> { 0 });
}

TEST_F (TimeModeButtonsTest, DestroyedGroupNoLongerFollowsTheParameters)
{
    build();
    group.reset();
    reported.clear();

    setParameter (processor.apvts, "trip", 1.0f);
    EXPECT_TRUE (reported.empty());
    EXPECT_EQ (lit(), "1000");
    EXPECT_EQ (parameters(), "1010");

    // Its click handlers went with it.
    clickButton (buttons[3]);
    EXPECT_EQ (parameters(), "1010");
}

TEST_F (TimeModeButtonsTest, OpeningOffTheMessageThreadRightAfterASwitchKeepsTheSlotsMode)
{
    // The host switches to slot B, whose delay time is a note value ("nrm"), and builds the editor on a
    // thread of its own before the message loop has run: the buttons show B's mode and the engine keeps
    // playing B's delay time.
    // Slot B: "nrm" with a quarter note; slot A: milliseconds.
    setParameter (processor.apvts, "b", 1.0f);
    processor.tellChanges();
    setModes ({ 0, 1, 0, 0 });
    setParameter (processor.apvts, "timeNrm", 2.0f);
    setParameter (processor.apvts, "timeDot", 3.0f);
    setParameter (processor.apvts, "a", 1.0f);
    processor.tellChanges();
    pumpMessages();
    ASSERT_EQ (parameters(), "1000");

    std::thread ([this] { setParameter (processor.apvts, "b", 1.0f); }).join();
    const auto before = played();
    EXPECT_EQ (before, std::make_tuple (false, 2));

    std::thread ([this] { build(); }).join();
    pumpMessages();

    EXPECT_EQ (lit(), "0100");
    EXPECT_EQ (parameters(), "0100");
    EXPECT_EQ (played(), before);
}
