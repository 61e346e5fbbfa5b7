// Split-testing slots: switching "a" or "b" on swaps two complete settings.
#include "StateTestHelpers.h"

#include <functional>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

// One row of the switch table. The loop below runs each row on its own new processor in a fixed
// order: arrange sets up the starting state, act makes the switch, and check asserts the result.
struct SwitchCase
{
    const char* name;
    std::function<void (OstinelAudioProcessor&)> arrange;
    std::function<void (OstinelAudioProcessor&)> act;
    std::function<void (OstinelAudioProcessor&)> check;
};

// These go through setSwitch, so tellChanges runs right after the parameter write, just as the
// message thread would run it next.
void switchToB (OstinelAudioProcessor& p) { setSwitch (p, "b", 1.0f); }
void switchToA (OstinelAudioProcessor& p) { setSwitch (p, "a", 1.0f); }

TEST (SplitTesting, SwitchTable)
{
    const std::vector<SwitchCase> cases {
        { "fresh processor, b on: nothing moves, B is live",
          [] (auto&) {},
          switchToB,
          [] (auto& p)
          {
              // Both slots hold defaults, so switching to B moves no live value. The repaint flag
              // is still expected, because the live slot changed.
              expectLiveEquals (p, defaultRecord(), "live");
              expectRecordEquals (p.presetParamsA, defaultRecord(), "slot A");
              EXPECT_FALSE (p.isAActive);
              EXPECT_TRUE (p.needsRepaint);
          } },

        { "feedback 0.9 on A, b on: B's default is live, A keeps 0.9",
          [] (auto& p) { setParameter (p.apvts, "feedback", 0.9f); },
          switchToB,
          [] (auto& p)
          {
              // 0.5 is the feedback default from defaultRecord. B was never edited, so its default
              // goes live, and the 0.9 that was live is kept in A's record.
              EXPECT_NEAR (live (p, "feedback"), 0.5f, 1e-6f);
              EXPECT_NEAR (p.presetParamsA.feedback, 0.9f, 1e-6f);
          } },

        { "then a on: 0.9 is live again, B keeps 0.5",
          [] (auto& p)
          {
              setParameter (p.apvts, "feedback", 0.9f);
              switchToB (p);
          },
          switchToA,
          [] (auto& p)
          {
              EXPECT_NEAR (live (p, "feedback"), 0.9f, 1e-6f);
              EXPECT_NEAR (p.presetParamsB.feedback, 0.5f, 1e-6f);
              EXPECT_TRUE (p.isAActive);
          } },

        { "a on while A is live: no record changes and no flag is raised",
          [] (auto& p)
          {
              setParameter (p.apvts, "feedback", 0.9f);
              setWaitingB (p, distinctRecord());
              // setWaitingB's own switches may raise the flag, so it is cleared here. That lets
              // the check show that "a" on with A already live raises nothing.
              p.needsRepaint = false;
          },
          [] (auto& p) { setSwitch (p, "a", 1.0f); },
          [] (auto& p)
          {
              EXPECT_NEAR (live (p, "feedback"), 0.9f, 1e-6f);
              expectRecordEquals (p.presetParamsB, distinctRecord(), "slot B");
              EXPECT_FALSE (p.needsRepaint);
              EXPECT_TRUE (p.isAActive);
              // "b" must still read 0: the two switches stay exclusive even when "a" is written
              // again.
              EXPECT_EQ (live (p, "b"), 0.0f);
          } },

        { "a off while A is live chooses B, as b on would",
          [] (auto& p)
          {
              setParameter (p.apvts, "feedback", 0.9f);
              setWaitingB (p, distinctRecord());
          },
          [] (auto& p) { setSwitch (p, "a", 0.0f); },
          [] (auto& p)
          {
              // Turning "a" off with A live puts B's whole record live, stores the 0.9 in A, and
              // moves "b" to 1.
              expectLiveEquals (p, distinctRecord(), "live");
              EXPECT_NEAR (p.presetParamsA.feedback, 0.9f, 1e-6f);
              EXPECT_FALSE (p.isAActive);
              EXPECT_EQ (live (p, "b"), 1.0f);
          } },

        { "the dry/wet lock does not protect dry and wet on a switch",
          [] (auto& p)
          {
              // The lock is on, yet the check expects B's dry 0.25 and wet 0.75 to go live, while
              // A keeps its default dry of 1.0.
              p.lockDryWet = true;
              auto r = defaultRecord();
              r.dry = 0.25f;
              r.wet = 0.75f;
              setWaitingB (p, r);
          },
          switchToB,
          [] (auto& p)
          {
              EXPECT_NEAR (live (p, "dry"), 0.25f, 1e-6f);
              EXPECT_NEAR (live (p, "wet"), 0.75f, 1e-6f);
              EXPECT_NEAR (p.presetParamsA.dry, 1.0f, 1e-6f);
          } },

        { "the mode follows the slot",
          [] (auto& p)
          {
              auto r = defaultRecord();
              r.mode = 3;
              setWaitingB (p, r);
              p.needsRepaint = false;
          },
          switchToB,
          [] (auto& p)
          {
              // currentMode must follow the mode parameter of the slot that went live, here B's 3.
              EXPECT_EQ (p.currentMode.load(), 3);
              EXPECT_EQ (live (p, "mode"), 3.0f);
              EXPECT_TRUE (p.needsRepaint);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OstinelAudioProcessor p;
        c.arrange (p);
        c.act (p);
        c.check (p);
    }
}

TEST (SplitTesting, NoSequenceOfSwitchesLosesASlotsSound)
{
    // What hosts send without an editor to keep "a" and "b" exclusive: automation, generic controls,
    // a click's recorded gesture played back, a pair restored one parameter at a time.
    using Steps = std::vector<std::pair<const char*, float>>;
    // Each step is one parameter write followed by tellChanges. After every step "a" and "b" must
    // differ, and isAActive must match "a".
    const std::vector<std::pair<const char*, Steps>> sequences {
        { "a on while A is live", { { "a", 1 } } },
        { "a off and on again while A is live", { { "a", 0 }, { "a", 1 } } },
        { "b on twice", { { "b", 1 }, { "b", 1 } } },
        { "b on, then b off and on again", { { "b", 1 }, { "b", 0 }, { "b", 1 } } },
        { "b on, then a off", { { "b", 1 }, { "a", 0 } } },
        { "a click on B played back, then one on A", { { "b", 1 }, { "a", 0 }, { "a", 1 }, { "b", 0 } } },
        { "both off, one after the other", { { "a", 0 }, { "b", 0 } } },
        { "both on, one after the other", { { "b", 1 }, { "a", 1 } } },
        { "b off while A is live", { { "b", 0 } } },
        { "a off twice", { { "a", 0 }, { "a", 0 } } },
    };

    for (const auto& [name, steps] : sequences)
    {
        SCOPED_TRACE (name);
        OstinelAudioProcessor p;
        // Variants 0 and 1 differ in every field, so whichever slot ends up live, its record can
        // be told apart from the other slot's.
        setLive (p, distinctRecord (0)); // A's sound
        setWaitingB (p, distinctRecord (1));

        for (const auto& [id, value] : steps)
        {
            setSwitch (p, id, value);
            EXPECT_NE (live (p, "a"), live (p, "b")) << "after " << id << "=" << value;
            EXPECT_EQ (p.isAActive.load(), live (p, "a") != 0.0f) << "after " << id << "=" << value;
        }

        // First the live slot must hold its own record. Then a switch the other way proves the
        // waiting slot's record survived the sequence unchanged.
        const bool aLive = p.isAActive;
        expectLiveEquals (p, distinctRecord (aLive ? 0 : 1), "the live slot's own sound");

        setSwitch (p, aLive ? "b" : "a", 1.0f);
        expectLiveEquals (p, distinctRecord (aLive ? 1 : 0), "the other slot's own sound");
    }
}

// Thirty-one is the number of entries in recordFields. "a", "b" and "bypassAll" bring the total to
// the 34 parameters.
TEST (SplitTesting, SwitchingSwapsAllThirtyOneParametersBothWays)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord (0));
    setWaitingB (p, distinctRecord (1));

    switchToB (p);
    expectLiveEquals (p, distinctRecord (1), "B live");
    expectRecordEquals (p.presetParamsA, distinctRecord (0), "A waiting");
    EXPECT_EQ (p.currentMode.load(), distinctRecord (1).mode);

    switchToA (p);
    expectLiveEquals (p, distinctRecord (0), "A live again");
    expectRecordEquals (p.presetParamsB, distinctRecord (1), "B waiting");
    EXPECT_EQ (p.currentMode.load(), distinctRecord (0).mode);

    // "a", "b" and "bypassAll" belong to no slot.
    EXPECT_EQ (live (p, "a"), 1.0f);
    EXPECT_EQ (live (p, "b"), 0.0f);
    EXPECT_EQ (live (p, "bypassAll"), 0.0f);
}

TEST (SplitTesting, SavePresetParamsStoresPlainValuesInTheirOwnTypes)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord (2));

    // Zero-initialised, so any field savePresetParams leaves unwritten reads 0 and fails the
    // comparison wherever distinctRecord (2) is non-zero.
    OstinelAudioProcessor::PresetParams r {};
    p.savePresetParams (r);
    expectRecordEquals (r, distinctRecord (2), "saved");
}

TEST (SplitTesting, SetParamValueUsesEachParametersOwnRange)
{
    OstinelAudioProcessor p;
    // value is the plain value passed in, and normalised is the getValue expected back. For
    // lowCut's log range from 20 to 20000, the position is log(1000/20)/log(20000/20) =
    // log(50)/log(1000). Values at or past a range end come out as 0 or 1.
    const struct
    {
        const char* id;
        float value;
        float normalised;
    } cases[] {
        { "lowCut", 1000.0f, std::log (50.0f) / std::log (1000.0f) }, // about 0.566 on the log range
        { "mode", 3.0f, 0.5f },
        { "spread", -1.0f, 0.0f },
        { "feedback", 2.0f, 1.0f }, // out of range: clamped
        { "highCut", 5.0f, 0.0f },
        { "diffQuality", 1.0f, 0.0f },
        { "pipo", 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        p.setParamValue (c.id, c.value);
        EXPECT_NEAR (p.apvts.getParameter (c.id)->getValue(), c.normalised, 1e-5f);
    }
    // Setting mode through setParamValue also updates currentMode, not just the parameter.
    EXPECT_EQ (p.currentMode.load(), 3);
}

TEST (SplitTesting, SetParamValueIgnoresUnknownIdsAndNonFiniteValues)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord());
    // The snapshot covers every parameter, both slot records, the preset names, paths and ids, and
    // the dry/wet lock, so any stray write shows.
    const auto before = Snapshot::of (p);

    p.setParamValue ("noSuchParameter", 0.5f); // asserts in a debugger, does nothing otherwise
    p.setParamValue ({}, 0.5f);

    // NaN, +inf and -inf are tried on float, int and bool parameters alike; none of them may
    // change anything.
    for (const auto* id : { "feedback", "lowCut", "spread", "mode", "mono" })
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() })
            p.setParamValue (id, bad);

    EXPECT_TRUE (Snapshot::of (p) == before);
}

TEST (SplitTesting, WritesOfOtherParametersSwitchNothingAndRaiseNoRepaint)
{
    OstinelAudioProcessor p;
    setWaitingB (p, distinctRecord());
    // Cleared so that any raise can only come from the two writes below.
    p.needsRepaint = false;

    // hostWrite drops a write equal to the value already held. Feedback 1.0 differs from its
    // default 0.5 and bypassAll 1 differs from 0, so both writes reach the processor.
    hostWrite (p, "feedback", 1.0f);
    hostWrite (p, "bypassAll", 1.0f);

    EXPECT_FALSE (p.needsRepaint);
    EXPECT_TRUE (p.isAActive);
    auto expected = defaultRecord();
    expected.feedback = 1.0f;
    // Only feedback differs from the defaults; bypassAll belongs to no slot, so it is not part of
    // the record compared here.
    expectLiveEquals (p, expected, "live");
    expectRecordEquals (p.presetParamsB, distinctRecord(), "B's record");
}
} // namespace
