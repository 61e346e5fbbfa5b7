#pragma once

// What prepares the processor for real time, so that no block of audio pays for running code for the
// first time. None of it makes or changes any sound.

/** Maps every page of the plug-in's own machine code (the engine's and JUCE's wrapper code alike) into
    the process, so that no code path run for the first time on the audio thread waits for the system
    to fetch one of its pages. Does nothing where the platform offers no way to find them. Takes a
    moment: call it while preparing, never while processing. */
void bringOwnCodeIntoMemory() noexcept;

/** Runs every voice loop the engine can select (each mode with the feedback filters off and on, the
    distortion off, before and after the lines, the ramps moving and resting) over a few short blocks,
    on an engine of its own at a low rate. Each loop's first run pays for bringing its code into
    memory and the caches; done while preparing, that cost never lands on a block of audio.

    Touches nothing but the objects it makes. Allocates: call it while preparing, never while
    processing. Returns the number of distinct loops it ran. */
int warmUpVoices();
