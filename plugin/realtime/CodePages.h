#pragma once

/** Maps every page of the plug-in's own machine code (the engine's and JUCE's wrapper code alike) into
    the process, so that no code path run for the first time on the audio thread waits for the system
    to fetch one of its pages. Does nothing where the platform offers no way to find them. Takes a
    moment: call it while preparing, never while processing. */
void bringOwnCodeIntoMemory() noexcept;
