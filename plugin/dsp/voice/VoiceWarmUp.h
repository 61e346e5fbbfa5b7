#pragma once

/** Runs every voice loop the engine can select (each mode with the feedback filters off and on, the
    distortion off, before and after the lines, the ramps moving and resting) over a few short blocks,
    on an engine of its own at a low rate. Each loop's first run pays for bringing its code into
    memory and the caches; done while preparing, that cost never lands on a block of audio.

    Touches nothing but the objects it makes. Allocates: call it while preparing, never while
    processing. Returns the number of distinct loops it ran. */
int warmUpVoices();
