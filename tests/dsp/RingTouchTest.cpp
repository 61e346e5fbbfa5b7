// Keeping idle lines warm reads samples ahead of their use. Whatever the positions and engine values,
// those reads stay inside each line's own samples (the sanitizer build checks every one) and change
// nothing a later read or write sees.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/Diffusion.h"
#include "dsp/EngineParts.h"
#include "dsp/RingTouch.h"

#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

TEST (RingTouch, ReadsOnlyInsideTheRingWhereverItStarts)
{
    std::vector<float> ring (64, 0.25f);
    const auto before = ring;

    for (const auto first : { 0, 1, 15, 63, 64, -1, -70, 1000 })
        for (const auto count : { 0, 1, 16, 17, 64, 65, 500 })
            RingTouch::read (ring.data(), 63, first, count);

    RingTouch::read (nullptr, 63, 0, 32);
    EXPECT_EQ (ring, before);

    EXPECT_EQ (RingTouch::linesFor (32), 3);
    EXPECT_EQ (RingTouch::linesFor (512), RingTouch::maxSamples / RingTouch::samplesPerLine + 1);
}

TEST (RingTouch, DiffuserStagesAreTouchedWithinTheirLinesForAnyEngineValues)
{
    struct Values
    {
        float delayTime, size, modFactor;
    };

    const Values table[] { { 0.0f, 0.0f, 1.0f },   { 4410.0f, 0.5f, 1.0f }, { 1.0e9f, 1.0f, 1.0f },
                           { 44100.0f, 1.0f, 3.0f }, { -5.0f, 0.5f, 1.0f },  { nan, 0.5f, 1.0f },
                           { inf, inf, inf },       { 4410.0f, nan, -inf } };

    float amount = 0.5f;

    for (const auto& v : table)
    {
        SCOPED_TRACE (juce::String (v.delayTime) + " / " + juce::String (v.size) + " / " + juce::String (v.modFactor));

        auto delayTime = v.delayTime, size = v.size, modFactor = v.modFactor;
        Diffusion diffusion;
        diffusion.reset (44100.0f, 1, &delayTime, &amount, &size, &modFactor);   // lines of its own
        diffusion.setStageCount (5);

        // Write positions near the start, the middle and the end of every line.
        for (const auto steps : { 0, 3000, 5000 })
        {
            for (int i = 0; i < steps; ++i)
                for (auto& line : diffusion.lines)
                    line.write (0.5f);

            for (int stage = -1; stage <= Diffusion::maxStages; ++stage)
            {
                const auto runs = stage >= 0 && stage < 5;
                EXPECT_EQ (diffusion.touchStage (stage, true, 512), runs) << stage;
                EXPECT_EQ (diffusion.touchStage (stage, false, 512), runs) << stage;
            }
        }
    }

    // A diffuser that was never reset has no stages to touch.
    const Diffusion unset {};
    EXPECT_FALSE (unset.touchStage (0, true, 32));
    EXPECT_FALSE (unset.touchStage (0, false, 32));
}

TEST (RingTouch, ReverseLinesAreTouchedWithinTheirRingForAnyDelayTime)
{
    float delayTime = 1000.0f;
    ReverseBuffer line;
    line.prepare (8000.0f, &delayTime);   // a ring of its own

    for (int i = 0; i < 40000; ++i)
        line.write (static_cast<float> (i % 7));

    const auto cursor = line.cursor();
    const std::vector<float> before (line.data, line.data + line.size);

    for (const auto readLag : { 0, 1, 20000, ReverseBuffer::lagLimit })
    {
        line.readLag = readLag;

        for (const auto t : { 0.0f, 1.0f, 31999.0f, 1.0e9f, -1.0e9f, nan, inf, -inf })
            for (const auto count : { 1, 32, 512 })
                for (const auto writes : { false, true })
                    line.touchNextSamples (count, t, writes);
    }

    EXPECT_EQ (0, std::memcmp (before.data(), line.data, before.size() * sizeof (float)));
    EXPECT_EQ (line.writeIndex, cursor.writeIndex);
    EXPECT_EQ (line.written, cursor.written);

    // A line that was never prepared has nothing to touch.
    const ReverseBuffer unprepared {};
    unprepared.touchNextSamples (32, 100.0f, false);
    unprepared.touchNextSamples (32, 100.0f, true);
}
} // namespace
