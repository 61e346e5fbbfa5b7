#pragma once

#include <array>
#include <vector>

/** One distortion transfer curve: 501 outputs for the inputs -1, -0.996, ..., 1 (entry i is x = i / 250 - 1). */
using WaveshaperTable = std::vector<float>;

namespace WaveshaperTables
{
constexpr int numTables = 12;
constexpr int tableSize = 501;
constexpr int centre = 250; // entry of x = 0

/** Builds table 0 (identity) to 11; every value rounded to six decimal places. */
WaveshaperTable make (int index);

/** All twelve tables, index 0 to 11. */
std::array<WaveshaperTable, numTables> makeAll();
} // namespace WaveshaperTables
