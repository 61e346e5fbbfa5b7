// Randomizer: every sound parameter but dry and wet gets a new value from the processor's own generator.
#include "StateTestHelpers.h"

#include "params/ParameterTable.h"
#include "state/Randomizer.h"

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

// With a fixed seed, runs three hundred randomizations on one processor and checks every range,
// the on/off switches and the stored A and B records after each one.
TEST (Randomizer, ValuesStayInRangeAndOthersAreUntouched)
{
    OstinelAudioProcessor p;
    // A fixed seed makes all three hundred draws repeat from run to run, so a failing call number
    // always points at the same sound.
    p.random.setSeed (20240611);

    // B live with its own dry/wet, bypass on, both records distinct.
    setWaitingB (p, distinctRecord (1));
    setSwitch (p, "b", 1.0f);
    setParameter (p.apvts, "dry", 0.3f);
    setParameter (p.apvts, "wet", 0.7f);
    setParameter (p.apvts, "bypassAll", 1.0f);
    // Copies of both records taken before any randomizing; the checks at the end of each pass show
    // the randomizer never writes them.
    const auto slotA = p.presetParamsA;
    const auto slotB = p.presetParamsB;
    p.lockDryWet = true;

    // Maps a cutoff in Hz onto 0..1 on a log scale from 20 Hz to 20 kHz: 20 Hz gives 0, 20000 Hz
    // gives log(1000)/log(1000) = 1, and about 632 Hz gives 0.5.
    const auto normalisedCut = [] (float hz) { return std::log (hz / 20.0f) / std::log (1000.0f); };

    for (int call = 0; call < 300; ++call)
    {
        SCOPED_TRACE (call);
        // All four time-mode switches are cleared first, so the sum checked below counts only what
        // this call switched on.
        for (const auto* mode : { "ms", "nrm", "trip", "dot" })
            setParameter (p.apvts, mode, 0.0f);

        p.randomizeParameters();

        for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                                "modAmt", "modRate", "timeMs", "distortion", "echoOffset" })
        {
            // The upper bound is exclusive because these values come straight from nextFloat,
            // which never returns 1.
            EXPECT_GE (live (p, id), 0.0f) << id;
            EXPECT_LT (live (p, id), 1.0f) << id;
        }

        const auto spread = live (p, "spread");
        EXPECT_GE (spread, -1.0f);
        EXPECT_LE (spread, 1.0f);
        // Spread must land on a whole hundredth, e.g. 0.37 and not 0.372.
        EXPECT_NEAR (spread * 100.0f, std::round (spread * 100.0f), 1e-3f);

        const struct
        {
            const char* id;
            float low, high;
        } ints[] { { "timeNrm", 0, 4 }, { "timeTrip", 0, 4 }, { "timeDot", 0, 4 },
                   { "mode", 1, 5 },    { "distFunction", 1, 11 }, { "diffQuality", 1, 8 } };
        for (const auto& i : ints)
        {
            const auto v = live (p, i.id);
            EXPECT_EQ (v, std::round (v)) << i.id;
            EXPECT_GE (v, i.low) << i.id;
            EXPECT_LE (v, i.high) << i.id;
        }
        // The processor's own atomic mode must follow the mode parameter the randomizer just set.
        EXPECT_EQ (p.currentMode.load(), (int) live (p, "mode"));

        const auto lowCut = live (p, "lowCut");
        const auto highCut = live (p, "highCut");
        EXPECT_GE (lowCut, 20.0f);
        EXPECT_LE (highCut, 20000.0f);
        // Only a low cut near the top can leave the high cut below it after its hundred draws.
        if (normalisedCut (lowCut) < 0.8f)
        {
            EXPECT_GE (highCut, lowCut);
        }

        // With every switch cleared beforehand, a sum of exactly 1 means this call turned on one
        // time mode.
        EXPECT_EQ (live (p, "ms") + live (p, "nrm") + live (p, "trip") + live (p, "dot"), 1.0f);

        // Dry and wet keep their values because lockDryWet is set.
        EXPECT_NEAR (live (p, "dry"), 0.3f, 1e-6f);
        EXPECT_NEAR (live (p, "wet"), 0.7f, 1e-6f);
        EXPECT_EQ (live (p, "a"), 0.0f);
        EXPECT_EQ (live (p, "b"), 1.0f);
        EXPECT_EQ (live (p, "bypassAll"), 1.0f);
        // The A/B choice stays on B, with A inactive.
        EXPECT_FALSE (p.isAActive);
        EXPECT_TRUE (recordsIdentical (p.presetParamsA, slotA));
        EXPECT_TRUE (recordsIdentical (p.presetParamsB, slotB));
    }
}

// Replays seed 77 by hand, one draw per parameter, to pin down the order and the range of every
// draw.
TEST (Randomizer, DrawsInTheDocumentedOrder)
{
    OstinelAudioProcessor p;
    p.random.setSeed (77);
    for (const auto* mode : { "ms", "nrm", "trip", "dot" })
        setParameter (p.apvts, mode, 0.0f);
    p.randomizeParameters();

    // The same sequence, drawn by hand in the order the randomizer promises.
    juce::Random r (77);
    const auto cut = KV::LogNormRange<float> (20.0f, 20000.0f);
    // The tolerance grows with the value, so large cutoffs get a usable margin: 15000 Hz allows
    // 0.15, while values near zero keep a floor of 2e-6.
    const auto near = [&p] (const char* id, float expected)
    { EXPECT_NEAR (live (p, id), expected, std::max (2e-6f, std::abs (expected) * 1e-5f)) << id; };

    for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                            "modAmt", "modRate", "timeMs", "distortion" })
        near (id, r.nextFloat());

    const auto spread = r.nextFloat() * 2.0f - 1.0f;
    // Half a hundredth of slack, since the live spread is rounded to hundredths.
    EXPECT_NEAR (live (p, "spread"), spread, 0.005f + 1e-6f);
    near ("echoOffset", r.nextFloat());

    const auto lowCut = cut.convertFrom0to1 (r.nextFloat());
    auto highCut = cut.convertFrom0to1 (r.nextFloat());
    // The high cut is redrawn while it lies below the low cut, for at most a hundred draws in all,
    // so it can still end below.
    for (int draws = 1; highCut < lowCut && draws < 100; ++draws)
        highCut = cut.convertFrom0to1 (r.nextFloat());
    near ("lowCut", lowCut);
    near ("highCut", highCut);

    // nextInt(5) yields 0 to 4; mode adds one, so it covers 1 to 5.
    near ("timeNrm", (float) r.nextInt (5));
    near ("timeTrip", (float) r.nextInt (5));
    near ("timeDot", (float) r.nextInt (5));
    near ("mode", (float) (r.nextInt (5) + 1));
    near ("distFunction", (float) (r.nextInt (11) + 1));
    near ("diffQuality", (float) (r.nextInt (8) + 1));
    near ("fdbFil", r.nextBool() ? 1.0f : 0.0f);
    near ("postDist", r.nextBool() ? 1.0f : 0.0f);
    const char* timeModes[] { "ms", "nrm", "trip", "dot" };
    // One index from 0 to 3 picks the single time mode that ends up on.
    near (timeModes[r.nextInt (4)], 1.0f);
    near ("pipo", r.nextBool() ? 1.0f : 0.0f);
    near ("mono", r.nextBool() ? 1.0f : 0.0f);
}

TEST (Randomizer, AFixedSeedDrawsTheSameSounds)
{
    // Three sounds in a row from one seed, as this randomizer has always drawn them (the third redraws its
    // high cut): a change in a range, a count or the order of the draws shows here, to the bit.
    struct Value
    {
        const char* id;
        float value;
    };

    const std::vector<std::vector<Value>> expected {
        { { "tape", 8.95811245e-05f }, { "diffAmt", 0.731953204f }, { "diffSize", 0.872086585f },
          { "duck", 0.375548065f }, { "duckAttack", 0.794304848f }, { "duckRelease", 0.364145786f },
          { "feedback", 0.310017616f }, { "modAmt", 0.945356607f }, { "modRate", 0.156539664f },
          { "timeMs", 0.525228441f }, { "distortion", 0.560279667f }, { "spread", 0.862663507f },
          { "echoOffset", 0.353215843f }, { "lowCut", 23.2050209f }, { "highCut", 1271.28052f },
          { "timeNrm", 2.0f }, { "timeTrip", 3.0f }, { "timeDot", 0.0f }, { "mode", 2.0f },
          { "distFunction", 11.0f }, { "diffQuality", 7.0f }, { "fdbFil", 1.0f }, { "postDist", 0.0f },
          { "trip", 1.0f }, { "pipo", 0.0f }, { "mono", 0.0f } },
        { { "tape", 0.40306896f }, { "diffAmt", 0.707537711f }, { "diffSize", 0.507547259f },
          { "duck", 0.285239071f }, { "duckAttack", 0.178841993f }, { "duckRelease", 0.0979475453f },
          { "feedback", 0.338503867f }, { "modAmt", 0.995068431f }, { "modRate", 0.569315732f },
          { "timeMs", 0.777540743f }, { "distortion", 0.0524358265f }, { "spread", 0.538663983f },
          { "echoOffset", 0.315427005f }, { "lowCut", 4326.17236f }, { "highCut", 18573.5801f },
          { "timeNrm", 1.0f }, { "timeTrip", 4.0f }, { "timeDot", 1.0f }, { "mode", 1.0f },
          { "distFunction", 7.0f }, { "diffQuality", 5.0f }, { "fdbFil", 1.0f }, { "postDist", 0.0f },
          { "dot", 1.0f }, { "pipo", 0.0f }, { "mono", 1.0f } },
        { { "tape", 0.801917136f }, { "diffAmt", 0.0995827615f }, { "diffSize", 0.259175241f },
          { "duck", 0.0492906757f }, { "duckAttack", 0.742699683f }, { "duckRelease", 0.217115924f },
          { "feedback", 0.885890067f }, { "modAmt", 0.590229452f }, { "modRate", 0.636507273f },
          { "timeMs", 0.0386305153f }, { "distortion", 0.462843627f }, { "spread", -0.495016634f },
          { "echoOffset", 0.947168112f }, { "lowCut", 15290.3086f }, { "highCut", 16860.9199f },
          { "timeNrm", 4.0f }, { "timeTrip", 3.0f }, { "timeDot", 4.0f }, { "mode", 3.0f },
          { "distFunction", 10.0f }, { "diffQuality", 6.0f }, { "fdbFil", 0.0f }, { "postDist", 1.0f },
          { "trip", 1.0f }, { "pipo", 1.0f }, { "mono", 0.0f } },
    };

    // Seed 1 feeds drawSound directly, with no processor, so the expected table depends only on
    // the draws.
    juce::Random random (1);

    for (size_t call = 0; call < expected.size(); ++call)
    {
        SCOPED_TRACE (call);
        const auto sound = Randomizer::drawSound (random);
        // A different entry count means a parameter was added or dropped, so the value checks
        // would misalign; stopping here avoids that.
        ASSERT_EQ (sound.size(), expected[call].size());

        for (size_t i = 0; i < sound.size(); ++i)
        {
            EXPECT_STREQ (Parameters::idOf (sound[i].first), expected[call][i].id);
            // Exact float equality, so any change in a range or in the order of the draws fails
            // here.
            EXPECT_EQ (sound[i].second, expected[call][i].value) << expected[call][i].id;
        }
    }
}

TEST (Randomizer, TwoInstancesDrawDifferently)
{
    // Neither processor is seeded by the test, so each one relies on its own generator's starting
    // state.
    OstinelAudioProcessor first, second;
    first.randomizeParameters();
    second.randomizeParameters();

    int differing = 0;
    // Counts the record fields whose live values differ between the two instances.
    for (const auto& f : recordFields())
        if (live (first, f.id) != live (second, f.id))
            ++differing;

    // Eleven independent uniform floats alone make an accidental match impossible in practice.
    EXPECT_GT (differing, 10);
}
} // namespace
