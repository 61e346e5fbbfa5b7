// Diffusers run side by side must give exactly what each diffuser gives on its own.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/voice/DiffusionLanes.h"

#include <cstring>
#include <random>

namespace
{
/** Engine values, `Lanes` diffusers bound to them, and an identical second set as the reference. */
template <int Lanes>
struct LanesRig
{
    LanesRig()
    {
        for (int k = 0; k < Lanes; ++k)
        {
            auto& diffuser = tested[static_cast<size_t> (k)];
            diffuser.reset (48000.0f, k % 2, &delayTime, &amount, &size, &modFactor);
            diffuser.setStageCount (8);
        }

        reference = tested;
    }

    std::array<Diffusion*, static_cast<size_t> (Lanes)> testedPointers()
    {
        std::array<Diffusion*, static_cast<size_t> (Lanes)> pointers {};

        for (size_t k = 0; k < pointers.size(); ++k)
            pointers[k] = &tested[k];

        return pointers;
    }

    float delayTime = 900.0f;
    float amount = 0.7f;
    float size = 0.6f;
    float modFactor = 1.0f;
    std::array<Diffusion, static_cast<size_t> (Lanes)> tested;
    std::array<Diffusion, static_cast<size_t> (Lanes)> reference;
};

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

/** Runs blocks of moving engine values through both sets and compares every output and, after each
    block, every piece of state. With `Chunked`, the lanes take runs of 1 to 64 samples at a time. */
template <int Lanes, bool Vectors, bool Chunked = false>
void runsLikeSeparateDiffusers()
{
    LanesRig<Lanes> rig;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);

    struct Block
    {
        int length;
        bool on;
        bool fade;
        int stages;
    };

    // Cascade on, a glide into the cascade, fewer stages, cascade off with and without a glide, a long
    // run that wraps the shortest stage lines' flush counts into saturation, and back on.
    const Block blocks[] { { 300, true, false, 8 }, { 400, true, true, 8 }, { 200, true, false, 3 },
                           { 500, false, true, 3 }, { 100, false, false, 3 }, { 30000, true, false, 8 },
                           { 64, true, true, 1 } };

    // Run lengths for the chunked form, cycled: whole chunks, a single sample, odd cuts.
    const int runLengths[] { 64, 1, 37, 64, 5, 63, 2 };
    size_t nextRun = 0;

    int sample = 0;

    for (const auto& block : blocks)
    {
        for (int k = 0; k < Lanes; ++k)
        {
            rig.tested[static_cast<size_t> (k)].setStageCount (block.stages);
            rig.reference[static_cast<size_t> (k)].setStageCount (block.stages);

            if (block.fade)
            {
                rig.tested[static_cast<size_t> (k)].startFade();
                rig.reference[static_cast<size_t> (k)].startFade();
            }
        }

        DiffusionLanes<Lanes, Vectors> lanes;
        ASSERT_TRUE (lanes.load (rig.testedPointers(), block.on));

        constexpr auto laneCount = static_cast<size_t> (Lanes);
        constexpr auto chunk = static_cast<size_t> (DiffusionLanes<Lanes, Vectors>::chunkLength);

        for (int j = 0; j < block.length;)
        {
            const auto run = Chunked ? std::min (runLengths[nextRun++ % std::size (runLengths)], block.length - j) : 1;
            float x[chunk][laneCount];
            float expected[chunk][laneCount];
            float delayTimes[chunk], modFactors[chunk], sizes[chunk], amounts[chunk];

            for (int r = 0; r < run; ++r, ++j, ++sample)
            {
                // Values that move every sample, like ramps and the LFO's factor.
                rig.delayTime = delayTimes[r] = 900.0f + 300.0f * std::sin (0.0007f * static_cast<float> (sample));
                rig.modFactor = modFactors[r] = 1.0f + 0.0025f * std::sin (0.01f * static_cast<float> (sample));
                rig.size = sizes[r] = 0.6f + 0.3f * std::sin (0.0003f * static_cast<float> (sample));
                amounts[r] = rig.amount;

                for (int k = 0; k < Lanes; ++k)
                {
                    x[r][k] = (sample % 700) < 40 ? signal (random) : 0.0f;
                    expected[r][k] = rig.reference[static_cast<size_t> (k)].process (x[r][k], block.on);
                }

                if (! Chunked)
                    lanes.process (x[r], rig.amount, rig.size, rig.delayTime, rig.modFactor);
            }

            if (Chunked)
                lanes.processChunk (x, run, amounts, sizes, delayTimes, modFactors);

            for (int r = 0; r < run; ++r)
                for (int k = 0; k < Lanes; ++k)
                    ASSERT_TRUE (sameBits (x[r][k], expected[r][k]))
                        << "lane " << k << ", sample " << sample - run + r << ": " << x[r][k] << " vs " << expected[r][k];
        }

        lanes.store();

        for (size_t k = 0; k < static_cast<size_t> (Lanes); ++k)
        {
            const auto& a = rig.tested[k];
            const auto& b = rig.reference[k];

            EXPECT_TRUE (sameBits (a.lastOutput, b.lastOutput));
            EXPECT_EQ (a.fading, b.fading);
            EXPECT_TRUE (sameBits (a.fadePosition, b.fadePosition));

            for (size_t i = 0; i < a.lines.size(); ++i)
            {
                EXPECT_EQ (a.lines[i].writeIndex, b.lines[i].writeIndex) << i;
                EXPECT_EQ (a.lines[i].written, b.lines[i].written) << i;
                EXPECT_TRUE (sameBits (a.lfos[i].current, b.lfos[i].current)) << i;
                EXPECT_TRUE (sameBits (a.lfos[i].previous, b.lfos[i].previous)) << i;
                EXPECT_TRUE (sameBits (a.lfos[i].lastOutput, b.lfos[i].lastOutput)) << i;
                EXPECT_EQ (a.lfos[i].rising, b.lfos[i].rising) << i;
            }

            for (size_t i = 0; i < a.lines.size(); ++i)
                EXPECT_EQ (0, std::memcmp (a.lines[i].data.data(), b.lines[i].data.data(), a.lines[i].data.size() * sizeof (float))) << i;
        }
    }
}
} // namespace

TEST (DiffusionLanes, FourLanesMatchSeparateDiffusers)
{
    runsLikeSeparateDiffusers<4, diffusionLanesUseVectors>();
}

TEST (DiffusionLanes, TwoLanesMatchSeparateDiffusers)
{
    runsLikeSeparateDiffusers<2, diffusionLanesUseVectors>();
}

TEST (DiffusionLanes, PlainLoopsMatchSeparateDiffusers)
{
    runsLikeSeparateDiffusers<4, false>();
    runsLikeSeparateDiffusers<2, false>();
}

// A run of samples at a time, stage after stage; the shortest stage delays (down to a few samples)
// read what the same run wrote.
TEST (DiffusionLanes, RunsOfSamplesMatchSeparateDiffusers)
{
    runsLikeSeparateDiffusers<4, diffusionLanesUseVectors, true>();
    runsLikeSeparateDiffusers<2, diffusionLanesUseVectors, true>();
    runsLikeSeparateDiffusers<4, false, true>();
}

TEST (DiffusionLanes, RefusesWhatItCannotRun)
{
    LanesRig<2> rig;

    // Different stage counts.
    rig.tested[1].setStageCount (5);
    {
        DiffusionLanes<2> lanes;
        EXPECT_FALSE (lanes.load (rig.testedPointers(), true));
        EXPECT_TRUE (lanes.load (rig.testedPointers(), false)); // only the glides run: counts do not matter
    }

    // A busy stage line.
    rig.tested[1].setStageCount (8);
    rig.tested[0].lines[3].busy = true;
    {
        DiffusionLanes<2> lanes;
        EXPECT_FALSE (lanes.load (rig.testedPointers(), true));
    }
    rig.tested[0].lines[3].busy = false;

    // A diffuser that was never reset has no stages.
    Diffusion bare;
    {
        DiffusionLanes<2> lanes;
        EXPECT_FALSE (lanes.load ({ &bare, &rig.tested[1] }, true));
    }

    DiffusionLanes<2> lanes;
    EXPECT_TRUE (lanes.load (rig.testedPointers(), true));
}
