#pragma once

#include <JuceHeader.h>

#include <utility>
#include <vector>

namespace Randomizer
{
/** A new random sound: a value in its own units for every sound parameter but the output levels, in the
    order they are drawn. One of the four time modes is switched on; the other three are left out. */
std::vector<std::pair<const char*, float>> drawSound (juce::Random& random);
} // namespace Randomizer
