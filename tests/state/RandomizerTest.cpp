// Randomizer: every sound parameter but dry and wet gets a new value from the processor's own generator.
#include "StateTestHelpers.h"

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

TEST (Randomizer, ValuesStayInRangeAndOthersAreUntouched)
{
    OstinelAudioProcessor p;
    p.random.setSeed (20240611);

    // B live with its own dry/wet, bypass on, both records distinct.
    setWaitingB (p, distinctRecord (1));
    setSwitch (p, "b", 1.0f);
    setParameter (p.apvts, "dry", 0.3f);
    setParameter (p.apvts, "wet", 0.7f);
    setParameter (p.apvts, "bypassAll", 1.0f);
    const auto slotA = p.presetParamsA;
    const auto slotB = p.presetParamsB;
    p.lockDryWet = true;

    const auto normalisedCut = [] (float hz) { return std::log (hz / 20.0f) / std::log (1000.0f); };

    for (int call = 0; call < 300; ++call)
    {
        SCOPED_TRACE (call);
        for (const auto* mode : { "ms", "nrm", "trip", "dot" })
            setParameter (p.apvts, mode, 0.0f);

        p.randomizeParameters();

        for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                                "modAmt", "modRate", "timeMs", "distortion", "echoOffset" })
        {
            EXPECT_GE (live (p, id), 0.0f) << id;
            EXPECT_LT (live (p, id), 1.0f) << id;
        }

        const auto spread = live (p, "spread");
        EXPECT_GE (spread, -1.0f);
        EXPECT_LE (spread, 1.0f);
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

        EXPECT_EQ (live (p, "ms") + live (p, "nrm") + live (p, "trip") + live (p, "dot"), 1.0f);

        EXPECT_NEAR (live (p, "dry"), 0.3f, 1e-6f);
        EXPECT_NEAR (live (p, "wet"), 0.7f, 1e-6f);
        EXPECT_EQ (live (p, "a"), 0.0f);
        EXPECT_EQ (live (p, "b"), 1.0f);
        EXPECT_EQ (live (p, "bypassAll"), 1.0f);
        EXPECT_FALSE (p.isAActive);
        EXPECT_TRUE (recordsIdentical (p.presetParamsA, slotA));
        EXPECT_TRUE (recordsIdentical (p.presetParamsB, slotB));
    }
}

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
    const auto near = [&p] (const char* id, float expected)
    { EXPECT_NEAR (live (p, id), expected, std::max (2e-6f, std::abs (expected) * 1e-5f)) << id; };

    for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                            "modAmt", "modRate", "timeMs", "distortion" })
        near (id, r.nextFloat());

    const auto spread = r.nextFloat() * 2.0f - 1.0f;
    EXPECT_NEAR (live (p, "spread"), spread, 0.005f + 1e-6f);
    near ("echoOffset", r.nextFloat());

    const auto lowCut = cut.convertFrom0to1 (r.nextFloat());
    auto highCut = cut.convertFrom0to1 (r.nextFloat());
    for (int draws = 1; highCut < lowCut && draws < 100; ++draws)
        highCut = cut.convertFrom0to1 (r.nextFloat());
    near ("lowCut", lowCut);
    near ("highCut", highCut);

    near ("timeNrm", (float) r.nextInt (5));
    near ("timeTrip", (float) r.nextInt (5));
    near ("timeDot", (float) r.nextInt (5));
    near ("mode", (float) (r.nextInt (5) + 1));
    near ("distFunction", (float) (r.nextInt (11) + 1));
    near ("diffQuality", (float) (r.nextInt (8) + 1));
    near ("fdbFil", r.nextBool() ? 1.0f : 0.0f);
    near ("postDist", r.nextBool() ? 1.0f : 0.0f);
    const char* timeModes[] { "ms", "nrm", "trip", "dot" };
    near (timeModes[r.nextInt (4)], 1.0f);
    near ("pipo", r.nextBool() ? 1.0f : 0.0f);
    near ("mono", r.nextBool() ? 1.0f : 0.0f);
}

TEST (Randomizer, TwoInstancesDrawDifferently)
{
    OstinelAudioProcessor first, second;
    first.randomizeParameters();
    second.randomizeParameters();

    int differing = 0;
    for (const auto& f : recordFields())
        if (live (first, f.id) != live (second, f.id))
            ++differing;

    // Eleven independent uniform floats alone make an accidental match impossible in practice.
    EXPECT_GT (differing, 10);
}
} // namespace
