#include "Randomizer.h"

#include "../params/ParameterTable.h"

namespace Randomizer
{
std::vector<std::pair<int, float>> drawSound (juce::Random& random)
{
    using namespace Parameters;
    static const juce::NormalisableRange<float> filtersCutoffRange = KV::LogNormRange<float> (spec (lowCut).min, spec (lowCut).max);

    std::vector<std::pair<int, float>> sound;
    sound.reserve (26);

    // "dry" and "wet" are left alone: a random output level is no discovery, only a surprise.
    for (const auto index : { tape, diffAmt, diffSize, duck, duckAttack, duckRelease, feedback, modAmt, modRate, timeMs,
                              distortion })
        sound.emplace_back (index, random.nextFloat());

    sound.emplace_back (spread, random.nextFloat() * 2.0f - 1.0f);
    sound.emplace_back (echoOffset, random.nextFloat());

    // Log-uniform cut-offs; the high cut is redrawn a bounded number of times to keep it above the low cut.
    const auto low = filtersCutoffRange.convertFrom0to1 (random.nextFloat());
    auto high = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    for (int draws = 1; high < low && draws < 100; ++draws)
        high = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    sound.emplace_back (lowCut, low);
    sound.emplace_back (highCut, high);

    sound.emplace_back (timeNrm, (float) random.nextInt (5));
    sound.emplace_back (timeTrip, (float) random.nextInt (5));
    sound.emplace_back (timeDot, (float) random.nextInt (5));
    sound.emplace_back (mode, (float) (random.nextInt (5) + 1));
    sound.emplace_back (distFunction, (float) (random.nextInt (11) + 1));
    sound.emplace_back (diffQuality, (float) (random.nextInt (8) + 1));

    sound.emplace_back (fdbFil, random.nextBool() ? 1.0f : 0.0f);
    sound.emplace_back (postDist, random.nextBool() ? 1.0f : 0.0f);

    // One time mode is switched on; the editor's time-mode group switches the other three off.
    static constexpr int timeModes[] { ms, nrm, trip, dot };
    sound.emplace_back (timeModes[random.nextInt (4)], 1.0f);

    sound.emplace_back (pipo, random.nextBool() ? 1.0f : 0.0f);
    sound.emplace_back (mono, random.nextBool() ? 1.0f : 0.0f);
    return sound;
}
} // namespace Randomizer
