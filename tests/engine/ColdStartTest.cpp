// Preparing leaves a block nothing to do for the first time: the parameter snapshot knows where every
// value lives, and every voice loop has run once on an engine of its own, which must leave the real
// engine exactly as it was.
#include "EngineTestHelpers.h"

#include "dsp/voice/VoiceWarmUp.h"

#include <cstring>
#include <limits>

namespace tavrel::test
{
TEST (EngineColdStart, ParameterSnapshotIsBoundBeforeTheFirstBlock)
{
    EngineRig rig (96000.0);
    const auto& sources = rig.processor.liveParams.sources;

    for (int i = 0; i < LiveParams::Sources::count; ++i)
    {
        SCOPED_TRACE (Parameters::idOf (i));
        EXPECT_EQ (sources.sources[i].param, rig.processor.apvts.getParameter (Parameters::idOf (i)));
    }
}

TEST (EngineColdStart, TheSnapshotReadsEachParameterAsTheParameterTreeGivesIt)
{
    // The snapshot reads the parameters' own values, so that values set at once play before anyone is
    // told; what it reads of each is, bit for bit, the value the parameter tree gives once told, whatever
    // a host writes (values off the steps, between the steps of a switch, no number at all).
    EngineRig rig (48000.0);
    auto& sources = rig.processor.liveParams.sources;
    juce::Random random (7);
    const float odd[] = { 0.0f, 1.0f, 0.5f, 0.52f, 0.4999999f, 1.0e-7f, std::numeric_limits<float>::quiet_NaN() };

    for (int round = 0; round < 300; ++round)
    {
        for (int i = 0; i < LiveParams::Sources::count; ++i)
        {
            if (i == Parameters::a || i == Parameters::b)
                continue; // the slots' switches, which the snapshot does not read

            const auto value = round % 3 == 0 ? odd[(size_t) (round / 3 + i) % std::size (odd)] : random.nextFloat();
            rig.processor.apvts.getParameter (Parameters::idOf (i))->setValueNotifyingHost (value);
        }

        for (int i = 0; i < LiveParams::Sources::count; ++i)
        {
            if (i == Parameters::a || i == Parameters::b)
                continue;

            SCOPED_TRACE (Parameters::idOf (i));
            const auto tree = sources.checked (i, rig.processor.apvts.getRawParameterValue (Parameters::idOf (i))->load());
            const auto read = sources.read (i);
            std::uint32_t readBits, treeBits;
            std::memcpy (&readBits, &read, sizeof (readBits));
            std::memcpy (&treeBits, &tree, sizeof (treeBits));
            ASSERT_EQ (readBits, treeBits) << read << " against " << tree;
        }
    }
}

TEST (EngineColdStart, WarmUpLeavesARunningEngineAsItWas)
{
    // Every loop: five modes, feedback filters off and on, distortion off, before and after the lines,
    // ramps moving and resting.
    EXPECT_EQ (warmUpVoices(), 5 * 2 * 3 * 2);

    struct Setting
    {
        const char* id;
        float value;
    };

    const std::vector<std::vector<Setting>> cases {
        {},
        { { "mode", 5.0f }, { "tape", 0.6f }, { "diffAmt", 0.7f }, { "diffSize", 0.4f }, { "duck", 0.3f },
          { "modAmt", 0.5f }, { "modRate", 0.4f }, { "timeMs", 0.3f }, { "distortion", 0.5f }, { "postDist", 1.0f },
          { "lowCut", 150.0f }, { "highCut", 6000.0f }, { "spread", 0.5f }, { "fdbFil", 1.0f }, { "pipo", 1.0f } },
    };

    for (size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE (k);
        EngineRig warmed (96000.0), plain (96000.0);

        for (auto* rig : { &warmed, &plain })
        {
            rig->delay().tapeState.random.setSeed (77);

            for (const auto& s : cases[k])
                rig->set (s.id, s.value);
        }

        // Bursts of a sine, in blocks of 32, with the warm-up run on one engine between blocks, also
        // while ramps move, fades run and a flush is pending.
        const auto length = 9600;
        std::vector<float> left (length), right (length);

        for (int i = 0; i < length; ++i)
        {
            const auto on = (i % 2400) < 400;
            left[static_cast<size_t> (i)] = on ? 0.5f * std::sin (0.03f * static_cast<float> (i)) : 0.0f;
            right[static_cast<size_t> (i)] = on ? 0.4f * std::sin (0.05f * static_cast<float> (i)) : 0.0f;
        }

        juce::AudioBuffer<float> outWarmed (2, length), outPlain (2, length);
        auto heard = 0.0f;

        for (int start = 0; start < length; start += 32)
        {
            if (start == 4800)
            {
                warmed.processor.flushRequested = true;
                plain.processor.flushRequested = true;
            }

            if (start % 800 == 0)
                warmUpVoices();

            for (auto [rig, out] : { std::pair { &warmed, &outWarmed }, std::pair { &plain, &outPlain } })
            {
                for (int i = 0; i < 32; ++i)
                {
                    out->setSample (0, start + i, left[static_cast<size_t> (start + i)]);
                    out->setSample (1, start + i, right[static_cast<size_t> (start + i)]);
                }

                juce::AudioBuffer<float> block (out->getArrayOfWritePointers(), 2, start, 32);
                rig->process (block);
            }

            ASSERT_EQ (warmed.processor.flushRequested.load(), plain.processor.flushRequested.load());
            const auto meterWarmed = warmed.processor.meterLevelL.load(), meterPlain = plain.processor.meterLevelL.load();
            ASSERT_EQ (0, std::memcmp (&meterWarmed, &meterPlain, sizeof (float))) << "block at " << start;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < length; ++i)
            {
                const auto x = outWarmed.getSample (ch, i);
                const auto y = outPlain.getSample (ch, i);
                heard = std::max (heard, std::abs (x));
                ASSERT_EQ (0, std::memcmp (&x, &y, sizeof (float))) << "channel " << ch << ", sample " << i << ": " << x << " vs " << y;
            }
        }

        EXPECT_GT (heard, 0.01f);
    }
}
} // namespace tavrel::test
