#pragma once

/** The preset a split-testing slot holds until one is loaded, as its preset browser numbers and names it:
    the browser's first entry, "-init-", which sets every parameter to its default. The processor's slots
    start with it, and a state stored without a slot's preset attributes restores it. */
namespace SlotPreset
{
inline constexpr const char* initName = "-init-";
inline constexpr int initNumber = 1;
} // namespace SlotPreset
