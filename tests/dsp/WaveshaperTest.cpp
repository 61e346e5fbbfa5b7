/*
 * Builds a Waveshaper's lookup tables once and checks them, then checks how the shaper picks a
 * table and gain and applies them. Each table has 501 entries sampled at x = (i - 250) / 250, so
 * entry 0 is x = -1, entry 250 is x = 0 and entry 500 is x = 1, in steps of 0.004. The table tests
 * read one shared instance through small helpers, and `at` maps an x to its nearest entry. The
 * Waveshaper tests cover choose(), interpolation, gain, the dry/wet mix, inputs outside -1..1, and
 * copying.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/Waveshaper.h"

#include <cmath>
#include <limits>

namespace
{
// A function-local static is built on its first call and then shared by every table test, so the
// tables are computed once per run.
const Waveshaper& shaper()
{
    static const Waveshaper instance;
    return instance;
}

const WaveshaperTable& table (int index)
{
    return shaper().tables[(size_t) index];
}

// Maps x to its nearest entry: x = 0.096 gives lround(274.0) = 274, x = -1 gives 0 and x = 1 gives
// 500.
float at (int index, double x)
{
    return table (index)[(size_t) std::lround (x * 250.0 + 250.0)];
}

// Rounds to six decimal places and narrows to float, so table entries can be compared with
// EXPECT_EQ rather than with a tolerance.
float sixPlaces (double v)
{
    return static_cast<float> (std::round (v * 1.0e6) / 1.0e6);
}

TEST (WaveshaperTables, EveryTableHas501SixPlaceValuesAndZeroAtZero)
{
    for (int t = 0; t < 12; ++t)
    {
        SCOPED_TRACE (t);
        // An ASSERT here stops the test before entry 250 is read from a table that is too short.
        ASSERT_EQ (table (t).size(), 501u);
        EXPECT_EQ (table (t)[250], 0.0f);

        for (auto v : table (t))
        {
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (std::abs (v), 1.0f);
            // Every entry must already equal its own six-place rounding.
            ASSERT_EQ (v, sixPlaces (v));
        }
    }
}

TEST (WaveshaperTables, RulesOfIdentityClipAndRectifier)
{
    for (int i = 0; i <= 500; ++i)
    {
        SCOPED_TRACE (i);
        const auto x = (i - 250) / 250.0;
        // Table 0 is the identity.
        EXPECT_EQ (table (0)[(size_t) i], sixPlaces (x));
        // Table 3 is a hard clip with a slope of 800/79 ≈ 10.127, so it reaches 1 at x ≈ 0.09875.
        EXPECT_EQ (table (3)[(size_t) i], sixPlaces (std::clamp (x * 800.0 / 79.0, -1.0, 1.0)));
        // Table 5 is a rectifier that only goes negative and reaches -1 at |x| = 0.08.
        EXPECT_EQ (table (5)[(size_t) i], sixPlaces (-std::min (1.0, 12.5 * std::abs (x))));
    }

    // 0.096 × 10.127 ≈ 0.972 is still below the clip, while 0.1 gives about 1.013 and clips to
    // exactly 1.
    EXPECT_EQ (at (3, 0.096), sixPlaces (0.096 * 800.0 / 79.0)); // still linear
    EXPECT_EQ (at (3, 0.1), 1.0f);
    EXPECT_EQ (at (5, 0.08), -1.0f);
    EXPECT_EQ (at (5, -0.08), -1.0f);
}

TEST (WaveshaperTables, ValueRows)
{
    constexpr double xs[] { -1, -0.6, -0.2, -0.1, -0.04, -0.02, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 0.8, 1 };

    struct Row
    {
        int table;
        float values[14];
    };

    // A tolerance of 5e-5 lets these four-place values match the six-place entries.
    const Row rows[] {
        { 1, { -1, -0.9884f, -0.8903f, -0.6783f, -0.3102f, -0.161f, 0.161f, 0.3102f, 0.6783f, 0.8903f, 0.9725f, 0.9884f, 0.9949f, 1 } },
        { 2, { -1, -1, -1, -0.9744f, -0.8633f, -0.725f, 0.5033f, 0.735f, 0.9193f, 0.8407f, 0.6309f, 0.5071f, 0.4594f, 0.4423f } },
        { 4, { -1, -0.9982f, -0.9781f, -0.9336f, -0.8411f, -0.6597f, 0.6597f, 0.8411f, 0.9336f, 0.9781f, 0.9961f, 0.9982f, 0.9994f, 1 } },
        { 6, { -1, -0.4525f, -0.1008f, -0.0374f, -0.0096f, -0.0035f, 0.0026f, 0.0068f, 0.0308f, 0.1287f, 0.4836f, 0.6797f, 0.848f, 1 } },
        { 7, { -1, -0.6f, -0.2f, -0.1718f, -0.0758f, -0.2785f, 0.2785f, 0.0758f, 0.1718f, 0.2f, 0.4f, 0.6f, 0.8f, 1 } },
        { 8, { -0.9999f, -0.9719f, -0.779f, -0.5145f, -0.2525f, -0.1385f, 0.1385f, 0.2525f, 0.5145f, 0.779f, 0.9332f, 0.9719f, 0.9913f, 0.9999f } },
        { 9, { 1, -0.8027f, -0.9739f, -0.7638f, -0.4224f, -0.2385f, 0.2385f, 0.4224f, 0.7638f, 0.9739f, 1, 0.8027f, -0.7628f, -1 } },
        { 10, { -1, -0.9231f, -0.9198f, -0.8155f, -0.4223f, -0.2416f, 0.2416f, 0.4223f, 0.8155f, 0.9198f, 0.9363f, 0.9231f, 0.9159f, 1 } },
        { 11, { -1, -0.6197f, -0.2195f, -0.1193f, -0.0594f, -0.0393f, 0.0393f, 0.0594f, 0.1193f, 0.2195f, 0.4196f, 0.6197f, 0.8199f, 1 } },
    };

    for (const auto& row : rows)
    {
        for (int k = 0; k < 14; ++k)
            EXPECT_NEAR (at (row.table, xs[k]), row.values[k], 5.0e-5f) << "table " << row.table << " at x = " << xs[k];
    }
}

TEST (WaveshaperTables, SlopesAtZero)
{
    struct Case
    {
        int table;
        float slope, tolerance;
    };

    for (const auto& c : { Case { 1, 8.3f, 0.5f }, Case { 2, 37.0f, 2.0f }, Case { 4, 37.0f, 2.0f }, Case { 6, 0.1f, 0.03f },
                           Case { 8, 7.8f, 0.5f }, Case { 9, 13.0f, 0.7f }, Case { 10, 14.0f, 0.7f } })
    {
        // A central difference over one entry on each side (±0.004) estimates the slope across
        // 0.008.
        const auto slope = (at (c.table, 0.004) - at (c.table, -0.004)) / 0.008f;
        EXPECT_NEAR (slope, c.slope, c.tolerance) << "table " << c.table;
    }
}

TEST (WaveshaperTables, OddAndRisingCurves)
{
    for (const auto t : { 1, 4, 7, 8, 9, 10 })
    {
        // Odd symmetry: entry i must be the exact negation of its mirror, entry 500 - i.
        for (int i = 0; i <= 500; ++i)
            ASSERT_EQ (table (t)[(size_t) i], -table (t)[(size_t) (500 - i)]) << "table " << t << " entry " << i;
    }

    for (const auto t : { 1, 4, 6, 8 })
    {
        // Strictly rising: no two neighbouring entries may be equal.
        for (int i = 0; i < 500; ++i)
            ASSERT_LT (table (t)[(size_t) i], table (t)[(size_t) i + 1]) << "table " << t << " entry " << i;
    }

    EXPECT_EQ (table (8)[500], 0.999883f);
    EXPECT_EQ (table (8)[0], -0.999883f);
    EXPECT_NEAR (at (4, 0.04), 0.84f, 0.002f);
    EXPECT_NEAR (at (4, 0.2), 0.978f, 0.001f);
    EXPECT_NEAR (at (1, 0.2), 0.89f, 0.001f);
}

TEST (WaveshaperTables, AsymmetricCurvePeaksAndFallsBack)
{
    const auto& t = table (2);

    // Index 220 is x = -0.12, and everything at or below it is pinned at -1.
    for (int i = 0; i <= 220; ++i) // x <= -0.12
        ASSERT_EQ (t[(size_t) i], -1.0f) << i;

    // Index 278 is x = 0.112, the peak of the curve.
    for (int i = 220; i < 278; ++i) // up to the peak at x = 0.112
        ASSERT_LT (t[(size_t) i], t[(size_t) i + 1]) << i;

    // After the peak the curve falls all the way to x = 1, where it ends at 0.442308.
    for (int i = 278; i < 500; ++i)
        ASSERT_GT (t[(size_t) i], t[(size_t) i + 1]) << i;

    EXPECT_EQ (t[278], 0.922286f);
    EXPECT_EQ (*std::max_element (t.begin(), t.end()), 0.922286f);
    EXPECT_EQ (t[500], 0.442308f);
}

TEST (WaveshaperTables, CrackleExpanderIsFlatNearZeroAndAsymmetric)
{
    // At ±0.6 the magnitudes differ (0.4525 against 0.6797), so the curve is not odd.
    EXPECT_NEAR (at (6, -0.6), -0.4525f, 5.0e-5f);
    EXPECT_NEAR (at (6, 0.6), 0.6797f, 5.0e-5f);
    EXPECT_EQ (at (6, -1.0), -1.0f);
    EXPECT_EQ (at (6, 1.0), 1.0f);
}

TEST (WaveshaperTables, LightningZigzagsInsideAndIsIdentityOutside)
{
    for (int i = 0; i <= 500; ++i)
    {
        const auto x = (i - 250) / 250.0;
        // The 1e-9 slack keeps an entry whose computed x lands a rounding step below 0.2 inside
        // the identity region.
        if (std::abs (x) >= 0.2 - 1.0e-9)
        {
            ASSERT_EQ (table (7)[(size_t) i], sixPlaces (x)) << i;
        }
    }

    struct Corner
    {
        double x;
        float y;
    };

    for (const auto& c : { Corner { 0.02, 0.2785f }, Corner { 0.036, 0.0458f }, Corner { 0.064, 0.4864f },
                           Corner { 0.088, 0.0409f }, Corner { 0.12, 0.4574f }, Corner { 0.156, 0.0371f },
                           Corner { 0.176, 0.3118f } })
        EXPECT_NEAR (at (7, c.x), c.y, 1.0e-3f) << c.x;

    // Straight between the corners.
    EXPECT_NEAR (at (7, 0.008), 0.2785f * 0.4f, 1.0e-6f);
    // x = 0.076 lies halfway between the corners at 0.064 and 0.088, so a straight segment gives
    // their mean.
    EXPECT_NEAR (at (7, 0.076), (0.4864f + 0.0409f) * 0.5f, 1.0e-6f);
}

TEST (WaveshaperTables, BumpyFoldHoldsItsTopAndFoldsOver)
{
    for (int i = 0; i <= 500; ++i)
    {
        const auto x = (i - 250) / 250.0;
        // The top runs from x = 0.268 to x = 0.46, which is entries 317 to 365.
        const auto onTop = x >= 0.268 - 1.0e-9 && x <= 0.46 + 1.0e-9;
        if (x >= 0.0)
        {
            // For x ≥ 0, an entry is exactly 1 if and only if it lies on the top.
            ASSERT_EQ (table (9)[(size_t) i] == 1.0f, onTop) << x;
        }
    }

    // Folding over swaps the ends: x = 1 gives -1 and x = -1 gives 1.
    EXPECT_EQ (at (9, 1.0), -1.0f);
    EXPECT_EQ (at (9, -1.0), 1.0f);

    // Entry 365 is x = 0.46. From there the curve strictly falls to the end of the table.
    for (int i = 365; i < 500; ++i) // from x = 0.46 down to -1
        ASSERT_GT (table (9)[(size_t) i], table (9)[(size_t) i + 1]) << i;
}

TEST (WaveshaperTables, RazorRipplesThenJumpsToOne)
{
    const auto& t = table (10);
    float low = 2.0f, high = -2.0f;
    int turns = 0;

    for (int i = 300; i <= 490; ++i) // x = 0.2 .. 0.96
    {
        low = std::min (low, t[(size_t) i]);
        high = std::max (high, t[(size_t) i]);
        // Counts turning points, where the differences on either side of an entry have opposite
        // signs. Flat runs give a product of zero and do not count.
        if (i > 300 && i < 490 && (t[(size_t) i] - t[(size_t) i - 1]) * (t[(size_t) i + 1] - t[(size_t) i]) < 0.0f)
            ++turns;
    }

    EXPECT_NEAR (low, 0.898f, 0.002f);
    EXPECT_NEAR (high, 0.936f, 0.002f);
    EXPECT_GE (turns, 4);
    EXPECT_EQ (t[500], 1.0f);
    EXPECT_NEAR (at (10, 0.2), 0.92f, 0.001f);
}

TEST (WaveshaperTables, PixelatedStaircase)
{
    const auto& t = table (11);

    for (int n = 1; n <= 49; ++n)
    {
        SCOPED_TRACE (n);
        // Step n starts at entry 250 + 5n (x = 0.02n) and holds about 0.02(n + 1). For example, n
        // = 1 starts at entry 255 and holds about 0.04.
        const auto first = 250 + 5 * n;
        const auto level = t[(size_t) first];
        EXPECT_NEAR (level, 0.02f * static_cast<float> (n + 1), 0.00071f);

        for (int k = 1; k < 5 && first + k <= 500; ++k)
            EXPECT_EQ (t[(size_t) (first + k)], level);

        // Mirrored: x from -0.02 (n + 1) (exclusive) up to -0.02 n.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (t[(size_t) (250 - 5 * n - k)], -level);
    }

    // x = 0.98 is entry 495, where n = 49, so the level is 0.02 × 50 = 1.
    EXPECT_EQ (at (11, 0.98), 1.0f);
    EXPECT_EQ (t[500], 1.0f);
    EXPECT_EQ (t[0], -1.0f);

    // The first step next to zero is not flat: its entries vary slightly and are not in rising
    // order.
    EXPECT_EQ (at (11, 0.004), 0.019723f);
    EXPECT_EQ (at (11, 0.016), 0.01941f);
    EXPECT_GT (at (11, 0.008), at (11, 0.012));

    // Entries 246 to 249 hold -0.019312, which is not the negation of any entry on the positive
    // side.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (t[(size_t) (250 - k)], -0.019312f);
}

TEST (Waveshaper, StartsOnCurveOneWithUnityGain)
{
    Waveshaper w;
    EXPECT_EQ (w.table, &w.tables[1]);
    EXPECT_EQ (w.gain, 1.0f);
}

TEST (Waveshaper, ChoiceByCurveNumber)
{
    // The gain for curve f is at index f - 1.
    constexpr float gains[] { 0.203f, 0.16f, 0.155f, 0.165f, 0.2f, 1.0f, 0.32f, 0.245f, 0.185f, 0.18f, 0.9f };
    Waveshaper w;

    for (int f = 1; f <= 11; ++f)
    {
        w.choose (f);
        EXPECT_EQ (w.table, &w.tables[(size_t) f]) << f;
        EXPECT_EQ (w.gain, gains[f - 1]) << f;
    }

    for (const auto f : { 0, 12, -1, 1000, std::numeric_limits<int>::min() })
    {
        // Choosing 7 first shows that a bad number resets to curve 1 and does not keep the earlier
        // choice.
        w.choose (7);
        w.choose (f);
        EXPECT_EQ (w.table, &w.tables[1]) << f;
        EXPECT_EQ (w.gain, 0.203f) << f;
    }
}

TEST (Waveshaper, ShapeInterpolatesScalesAndMixes)
{
    Waveshaper w;

    w.choose (3);
    // Inside the linear part the result is 0.05 × 10.127 × 0.155 ≈ 0.0785.
    EXPECT_NEAR (w.shape (0.05f, 1.0f), 0.05f * 800.0f / 79.0f * 0.155f, 1.0e-5f);
    EXPECT_FLOAT_EQ (w.shape (0.5f, 1.0f), 0.155f);
    // The mix blends dry and wet: 0.5 × 0.5 + 0.5 × (1 × 0.155) = 0.3275.
    EXPECT_FLOAT_EQ (w.shape (0.5f, 0.5f), 0.3275f);
    EXPECT_EQ (w.shape (0.3f, 0.0f), 0.3f);
    // A mix of 2 gives the same result as a mix of 1, so the mix is held at 1. Unheld, it would
    // give -0.5 + 0.31 = -0.19.
    EXPECT_FLOAT_EQ (w.shape (0.5f, 2.0f), 0.155f);

    w.choose (5);
    EXPECT_EQ (w.shape (0.0f, 1.0f), 0.0f);
    // Curve 5 has gain 0.2, so a table in -1..0 keeps every output within -0.2..0.
    for (int i = -120; i <= 120; ++i)
    {
        const auto y = w.shape (static_cast<float> (i) / 100.0f, 1.0f);
        ASSERT_GE (y, -0.2f);
        ASSERT_LE (y, 0.0f);
    }

    w.choose (1);
    // Inputs past ±1 read the end entries (±1) times the gain 0.203.
    EXPECT_FLOAT_EQ (w.shape (1.5f, 1.0f), 0.203f);
    EXPECT_FLOAT_EQ (w.shape (-1.5f, 1.0f), -0.203f);
    EXPECT_FLOAT_EQ (w.shape (1.0f, 1.0f), 0.203f);
    EXPECT_FLOAT_EQ (w.shape (-1.0f, 1.0f), -0.203f);
}

TEST (Waveshaper, JustBelowMinusOneExtendsTheFirstSegment)
{
    Waveshaper w;
    w.table = &w.tables[0]; // identity, unity gain: the extension is visible as the input itself
    w.gain = 1.0f;

    // Half a step (0.002) below -1 continues the first segment's line. At 0.005 below and further,
    // the output holds at -1.
    EXPECT_NEAR (w.shape (-1.002f, 1.0f), -1.002f, 1.0e-5f);
    EXPECT_EQ (w.shape (-1.005f, 1.0f), -1.0f);
    EXPECT_EQ (w.shape (-3.0f, 1.0f), -1.0f);
}

TEST (Waveshaper, NonFiniteAndHugeInputsReadTheEnds)
{
    Waveshaper w;
    w.choose (2);
    constexpr auto inf = std::numeric_limits<float>::infinity();

    // Curve 2 has gain 0.16. Large positive inputs read its last entry (0.442308) and large
    // negative inputs read its first (-1).
    EXPECT_FLOAT_EQ (w.shape (inf, 1.0f), 0.442308f * 0.16f);
    EXPECT_FLOAT_EQ (w.shape (1.0e30f, 1.0f), 0.442308f * 0.16f);
    EXPECT_FLOAT_EQ (w.shape (std::numeric_limits<float>::max(), 1.0f), 0.442308f * 0.16f);
    EXPECT_FLOAT_EQ (w.shape (-inf, 1.0f), -0.16f);
    EXPECT_FLOAT_EQ (w.shape (-1.0e30f, 1.0f), -0.16f);
    EXPECT_TRUE (std::isfinite (w.shape (std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

TEST (Waveshaper, CopiesPointIntoTheirOwnTables)
{
    Waveshaper original;
    original.choose (9);

    const Waveshaper copy (original);
    // The copy's table pointer must point into the copy's own tables, not the original's.
    EXPECT_EQ (copy.table, &copy.tables[9]);
    EXPECT_EQ (copy.gain, 0.185f);

    Waveshaper assigned;
    assigned = original;
    EXPECT_EQ (assigned.table, &assigned.tables[9]);
}
} // namespace
