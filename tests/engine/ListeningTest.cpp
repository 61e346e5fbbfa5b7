// Renders a short dry phrase through every mode at a few settings into WAV files under the build
// folder (test-output/engine-renders), so a person can listen to the engine.
#include "EngineTestHelpers.h"

#include <fstream>
#include <map>

using namespace tavrel::test;

namespace
{
// The renders, the phrase length and the WAV header all take this one rate, so changing it changes
// all three together.
constexpr double renderRate = 44100.0;

/** Plucks and clicks: decaying tones of a few pitches, a click and a noise burst, then silence for the
    tails. */
std::pair<std::vector<float>, std::vector<float>> makePhrase()
{
    // The input is 4.5 s, which is 198450 frames at 44100 Hz. The last pluck ends near 1.65 s and
    // the burst near 1.80 s, so roughly 2.7 s remain in which only the engine's tails sound.
    const auto length = static_cast<int> (renderRate * 4.5);
    std::vector<float> left (static_cast<size_t> (length), 0.0f), right (left);
    juce::Random random (42);

    // Each pluck has a start in seconds, a frequency in Hz and a pan from 0 (left only) to 1
    // (right only). The two channel gains always sum to one.
    const struct
    {
        double start, hz;
        float pan;
    } plucks[] = { { 0.00, 220.0, 0.3f }, { 0.25, 330.0, 0.7f }, { 0.50, 440.0, 0.5f },
                   { 0.75, 293.7, 0.2f }, { 1.125, 392.0, 0.8f }, { 1.25, 523.3, 0.5f } };

    for (const auto& p : plucks)
    {
        const auto first = static_cast<int> (p.start * renderRate);
        for (int i = 0; i < static_cast<int> (renderRate * 0.4); ++i)
        {
            const auto t = i / renderRate;
            // A fundamental decaying at rate 9 per second plus a third harmonic decaying at rate
            // 60 gives a bright attack and a duller tail. Overlapping plucks add rather than
            // overwrite.
            const auto v = static_cast<float> (0.4 * std::exp (-t * 9.0) * std::sin (juce::MathConstants<double>::twoPi * p.hz * t)
                                               + 0.1 * std::exp (-t * 60.0) * std::sin (juce::MathConstants<double>::twoPi * p.hz * 3.0 * t));
            left[static_cast<size_t> (first + i)] += v * (1.0f - p.pan);
            right[static_cast<size_t> (first + i)] += v * p.pan;
        }
    }

    // A click and a short noise burst.
    const auto click = static_cast<int> (1.5 * renderRate);
    // The click replaces, rather than adds to, the sample at 1.5 s, where the plucks started at
    // 1.125 s and 1.25 s are still decaying.
    left[static_cast<size_t> (click)] = right[static_cast<size_t> (click)] = 0.8f;

    const auto burst = static_cast<int> (1.75 * renderRate);
    for (int i = 0; i < 2000; ++i)
    {
        // The noise envelope falls by a factor of e every 400 samples, from 0.3 down to about
        // 0.002 at the burst's last sample.
        const auto env = 0.3f * std::exp (-static_cast<float> (i) / 400.0f);
        left[static_cast<size_t> (burst + i)] += env * (random.nextFloat() * 2.0f - 1.0f);
        right[static_cast<size_t> (burst + i)] += env * (random.nextFloat() * 2.0f - 1.0f);
    }

    return { left, right };
}

/** Writes a stereo 32-bit float WAV file. */
bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, int rate)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
    if (! out)
        return false;

    const auto channels = static_cast<uint16_t> (buffer.getNumChannels());
    const auto frames = static_cast<uint32_t> (buffer.getNumSamples());
    // Data size is frames × channels × 4 bytes per float. For the phrase this is 198450 × 2 × 4 =
    // 1587600 bytes.
    const auto dataBytes = frames * channels * 4u;

    const auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
    const auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };

    out.write ("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4 bytes), the 24-byte fmt chunk
    // and the 8-byte data header, which make 36, plus the data.
    u32 (36 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    u32 (16);
    // Byte rate and block align follow from 4 bytes per sample per channel. In stereo at 44100 Hz
    // that is 352800 bytes per second and 8 bytes per frame.
    u16 (3); // IEEE float
    u16 (channels);
    u32 (static_cast<uint32_t> (rate));
    u32 (static_cast<uint32_t> (rate) * channels * 4u);
    u16 (static_cast<uint16_t> (channels * 4));
    u16 (32);
    out.write ("data", 4);
    u32 (dataBytes);

    // Samples are interleaved frame by frame, channel 0 first, as the data chunk expects.
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const auto v = buffer.getSample (c, static_cast<int> (i));
            out.write (reinterpret_cast<const char*> (&v), 4);
        }

    // This is false if any earlier write failed, since a failed write leaves the stream's fail
    // state set.
    return static_cast<bool> (out);
}

struct Setting
{
    const char* name;
    Settings values;
};

// Values are in each parameter's own units, as EngineRig::set takes them. "tape-dark" turns off
// milliseconds and picks plain note values at index 3.
const Setting settings[] = {
    { "plain", { { "timeMs", 0.55f }, { "feedback", 0.45f } } },
    { "wide", { { "timeMs", 0.5f }, { "feedback", 0.6f }, { "pipo", 1.0f }, { "spread", 0.4f },
                { "diffAmt", 0.6f }, { "diffSize", 0.4f }, { "modAmt", 0.6f }, { "modRate", 0.3f } } },
    { "tape-dark", { { "ms", 0.0f }, { "nrm", 1.0f }, { "timeNrm", 3.0f }, { "feedback", 0.7f }, { "tape", 0.8f },
                     { "fdbFil", 1.0f }, { "lowCut", 300.0f }, { "highCut", 2500.0f },
                     { "distortion", 0.6f }, { "distFunction", 4.0f }, { "postDist", 1.0f }, { "duck", 0.4f } } },
};
} // namespace

TEST (EngineListening, RendersEveryModeToWavFiles)
{
    const auto phrase = makePhrase();
    const auto folder = outputDirectory().getChildFile ("engine-renders");
    ASSERT_TRUE (folder.createDirectory());

    // Index 0 is left empty so that mode numbers 1 to 5 index their names directly.
    const char* modeNames[] = { "", "normal", "reverse-forward", "pure-reverse", "chaos", "reverse-chaos" };

    {
        juce::AudioBuffer<float> dry (2, static_cast<int> (phrase.first.size()));
        for (int i = 0; i < dry.getNumSamples(); ++i)
        {
            dry.setSample (0, i, phrase.first[static_cast<size_t> (i)]);
            dry.setSample (1, i, phrase.second[static_cast<size_t> (i)]);
        }
        EXPECT_TRUE (writeFloatWav (folder.getChildFile ("dry-phrase.wav"), dry, static_cast<int> (renderRate)));
    }

    for (const auto& setting : settings)
    {
        std::map<int, juce::AudioBuffer<float>> renders;

        for (int mode = 1; mode <= 5; ++mode)
        {
            SCOPED_TRACE (juce::String (setting.name) + " " + modeNames[mode]);
            // Each mode gets a fresh rig, so no state carries from one render into the next.
            EngineRig rig (renderRate);
            rig.setUpMode (mode, setting.values);

            // Blocks of 480 do not divide the phrase evenly: 198450 is 413 × 480 + 210, so the
            // last block has 210 samples.
            auto out = rig.render (phrase.first, phrase.second, 480);
            ASSERT_TRUE (allFinite (out));
            EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.005f);

            const auto file = folder.getChildFile (juce::String (setting.name) + "-" + modeNames[mode] + ".wav");
            EXPECT_TRUE (writeFloatWav (file, out, static_cast<int> (renderRate)));
            // The stereo float data alone is about 1.59 MB, so this check fails on an empty or
            // cut-short file.
            EXPECT_GT (file.getSize(), 1000000);

            renders.emplace (mode, std::move (out));
        }

        // Every mode sounds different from every other one.
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b)
            {
                const auto& x = renders.at (a);
                const auto& y = renders.at (b);
                double difference = 0.0;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < x.getNumSamples(); ++i)
                        difference += std::pow (x.getSample (c, i) - y.getSample (c, i), 2.0);

                // This is the root-mean-square difference over both channels and all samples. Each
                // of the 10 mode pairs is compared once.
                EXPECT_GT (std::sqrt (difference / (2.0 * x.getNumSamples())), 0.003)
                    << setting.name << ": modes " << a << " and " << b;
            }
    }
}
