#pragma once

#include <JuceHeader.h>

#include <utility>
#include <vector>

namespace Randomizer
{
/** A new random sound: for every sound parameter but the output levels, its place in the parameter table
    and a value in its own units, in the order they are drawn. One of the four time modes is switched on;
    the other three are left out. */
std::vector<std::pair<int, float>> drawSound (juce::Random& random);
} // namespace Randomizer
