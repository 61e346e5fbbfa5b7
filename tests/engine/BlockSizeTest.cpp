// Once every ramp rests, the sound must not depend on how the host cuts the audio into blocks: the
// voice works in chunks and picks its inner loops per chunk (the delay against the chunk's length,
// whether the lines hold every sample a read reaches), and each choice must give the same samples.
#include "EngineTestHelpers.h"

#include <cstring>
#include <random>

namespace tavrel::test
{
namespace
{
struct BlockCase
{
    const char* name;
    int mode;
    float timeMs;      // share of the time knob: long delays run the chunked loops, short ones sample by sample
    float diffAmt;
    bool flushFirst;   // just after a flush the lines hold little, so reads look at the counts
};

/** Two identical engines with the same tape random sequence from the start, settled the same way. */
void renderBoth (const BlockCase& c, int blockA, int blockB)
{
    EngineRig a (48000.0), b (48000.0);

    for (auto* rig : { &a, &b })
    {
        rig->delay().tapeState.random.setSeed (1234);
        rig->setUpMode (c.mode, { { "timeMs", c.timeMs }, { "diffAmt", c.diffAmt }, { "diffSize", 0.5f }, { "diffQuality", 8.0f },
                                  { "tape", 0.6f }, { "modAmt", 0.5f }, { "feedback", 0.8f }, { "lowCut", 120.0f },
                                  { "fdbFil", 1.0f }, { "duck", 0.3f } });
        rig->silence (48000 * 2); // the slowest ramps land

        // The flush comes after the block that asks for it, which it silences: the same block for both.
        if (c.flushFirst)
        {
            rig->processor.flushRequested = true;
            rig->silence (64);
        }
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> left (24000), right (24000);

    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto on = (i % 6000) < 300;
        left[i] = on ? noise (random) : 0.0f;
        right[i] = on ? noise (random) : 0.0f;
    }

    const auto outA = a.render (left, right, blockA);
    const auto outB = b.render (left, right, blockB);

    ASSERT_TRUE (allFinite (outA));
    auto heard = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < outA.getNumSamples(); ++i)
        {
            const auto x = outA.getSample (ch, i);
            const auto y = outB.getSample (ch, i);
            heard = std::max (heard, std::abs (x));
            ASSERT_EQ (0, std::memcmp (&x, &y, sizeof (float)))
                << c.name << ": blocks of " << blockA << " and " << blockB << " differ at channel " << ch << ", sample " << i
                << " (" << x << " vs " << y << ")";
        }
    }

    EXPECT_GT (heard, 0.01f) << c.name;
}
} // namespace

TEST (BlockSize, SettledEngineSoundsTheSameInAnyBlockSize)
{
    const BlockCase cases[] {
        { "normal, diffused, long", 1, 0.4f, 1.0f, false },
        { "normal, diffused, short", 1, 0.0005f, 1.0f, false },
        { "normal, plain, long", 1, 0.4f, 0.0f, false },
        { "reverse chaos, diffused, long", 5, 0.4f, 1.0f, false },
        { "reverse forward, diffused, long", 2, 0.3f, 1.0f, false },
        { "normal, diffused, after a flush", 1, 0.4f, 1.0f, true },
        { "pure reverse, plain, after a flush", 3, 0.2f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        renderBoth (c, 512, 48);
        renderBoth (c, 64, 1);
    }
}
} // namespace tavrel::test
