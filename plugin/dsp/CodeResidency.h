#pragma once

#include <cstdint>

/** Maps every page of the plug-in's own machine code (the engine's and JUCE's wrapper code alike) into
    the process, so that no code path run for the first time on the audio thread waits for the system
    to fetch one of its pages. Does nothing where the platform offers no way to find them. Takes a
    moment: call it while preparing, never while processing. */
void bringOwnCodeIntoMemory() noexcept;

/** The addresses [start, end) of the mapped, readable segment that holds the plug-in's own machine
    code; an empty range (both 0) where the platform offers no way to find it. Call it while preparing,
    never while processing. */
struct CodeRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

CodeRange ownCodeRange() noexcept;
