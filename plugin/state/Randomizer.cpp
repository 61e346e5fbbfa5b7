#include "Randomizer.h"

namespace Randomizer
{
std::vector<std::pair<const char*, float>> drawSound (juce::Random& random)
{
    static const juce::NormalisableRange<float> filtersCutoffRange = KV::LogNormRange<float> (20.0f, 20000.0f);

    std::vector<std::pair<const char*, float>> sound;
    sound.reserve (26);

    // "dry" and "wet" are left alone: a random output level is no discovery, only a surprise.
    for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                            "modAmt", "modRate", "timeMs", "distortion" })
        sound.emplace_back (id, random.nextFloat());

    sound.emplace_back ("spread", random.nextFloat() * 2.0f - 1.0f);
    sound.emplace_back ("echoOffset", random.nextFloat());

    // Log-uniform cut-offs; the high cut is redrawn a bounded number of times to keep it above the low cut.
    const auto lowCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());
    auto highCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    for (int draws = 1; highCut < lowCut && draws < 100; ++draws)
        highCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    sound.emplace_back ("lowCut", lowCut);
    sound.emplace_back ("highCut", highCut);

    sound.emplace_back ("timeNrm", (float) random.nextInt (5));
    sound.emplace_back ("timeTrip", (float) random.nextInt (5));
    sound.emplace_back ("timeDot", (float) random.nextInt (5));
    sound.emplace_back ("mode", (float) (random.nextInt (5) + 1));
    sound.emplace_back ("distFunction", (float) (random.nextInt (11) + 1));
    sound.emplace_back ("diffQuality", (float) (random.nextInt (8) + 1));

    sound.emplace_back ("fdbFil", random.nextBool() ? 1.0f : 0.0f);
    sound.emplace_back ("postDist", random.nextBool() ? 1.0f : 0.0f);

    // One time mode is switched on; the editor's time-mode group switches the other three off.
    static constexpr const char* timeModes[] { "ms", "nrm", "trip", "dot" };
    sound.emplace_back (timeModes[random.nextInt (4)], 1.0f);

    sound.emplace_back ("pipo", random.nextBool() ? 1.0f : 0.0f);
    sound.emplace_back ("mono", random.nextBool() ? 1.0f : 0.0f);
    return sound;
}
} // namespace Randomizer
