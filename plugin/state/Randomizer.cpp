#include "Randomizer.h"

#include "../params/ParameterTable.h"

namespace Randomizer
{
using namespace Parameters;

namespace
{
/** The time modes, in the order a draw of one of them counts them. */
constexpr int timeModes[] { ms, nrm, trip, dot };

/** Draws of the high cut, in all, that may try to land at or above the low cut. */
constexpr int highCutDraws = 100;

/** How many values a sound holds: the sound parameters but "dry", "wet" and the three time modes left off. */
constexpr int soundSize = numSound - 2 - ((int) std::size (timeModes) - 1);

/** The range of both cut frequencies, logarithmic. */
const juce::NormalisableRange<float>& filtersCutoffRange()
{
    static_assert (spec (lowCut).min == spec (highCut).min && spec (lowCut).max == spec (highCut).max);
    static const auto range = KV::LogNormRange<float> (spec (lowCut).min, spec (lowCut).max);
    return range;
}

/** A value for a parameter, anywhere in its range: a float uniformly from its minimum up to (not including)
    its maximum, a cut frequency log-uniformly, a whole number or a switch with equal chances for each value. */
float draw (juce::Random& random, int index)
{
    const auto& s = spec (index);

    switch (s.kind)
    {
        case Kind::floating: return s.min + random.nextFloat() * (s.max - s.min);
        case Kind::cutoff:   return filtersCutoffRange().convertFrom0to1 (random.nextFloat());
        case Kind::whole:    return (float) ((int) s.min + random.nextInt ((int) (s.max - s.min) + 1));
        case Kind::onOff:    return random.nextBool() ? s.max : s.min;
    }

    return s.defaultValue;
}
} // namespace

std::vector<std::pair<int, float>> drawSound (juce::Random& random)
{
    std::vector<std::pair<int, float>> sound;
    sound.reserve (soundSize);

    const auto drawEach = [&random, &sound] (std::initializer_list<int> indices)
    {
        for (const auto index : indices)
            sound.emplace_back (index, draw (random, index));
    };

    // The order of the draws is what a seed's sound depends on. "dry" and "wet" are left alone: a random
    // output level is no discovery, only a surprise.
    drawEach ({ tape, diffAmt, diffSize, duck, duckAttack, duckRelease, feedback, modAmt, modRate, timeMs, distortion,
                spread, echoOffset });

    // Both cut-offs are drawn before either is set: the high cut is redrawn a bounded number of times to keep
    // it above the low cut.
    const auto low = draw (random, lowCut);
    auto high = draw (random, highCut);

    for (int draws = 1; high < low && draws < highCutDraws; ++draws)
        high = draw (random, highCut);

    sound.emplace_back (lowCut, low);
    sound.emplace_back (highCut, high);

    drawEach ({ timeNrm, timeTrip, timeDot, mode, distFunction, diffQuality, fdbFil, postDist });

    // One time mode is switched on; the editor's time-mode group switches the other three off.
    sound.emplace_back (timeModes[random.nextInt ((int) std::size (timeModes))], spec (ms).max);

    drawEach ({ pipo, mono });
    jassert (sound.size() == (size_t) soundSize);
    return sound;
}
} // namespace Randomizer
