#pragma once

#include <cstddef>

/**
    One block of memory for all of an engine's lines, handed out in slices.

    Every sample of the block is written when it is made, so no page of it is first touched on the
    audio thread. A large block is asked for in large pages where the system offers them: preparing at
    a high rate then maps a few dozen pages instead of thousands, which is most of what preparing
    costs.
*/
class LineMemory
{
public:
    LineMemory() = default;
    ~LineMemory();

    LineMemory (const LineMemory&) = delete;
    LineMemory& operator= (const LineMemory&) = delete;

    /** Makes `numSamples` silent samples available to take(), from the start of the block. A block of
        that size already held is kept and silenced; otherwise a new one is made. Allocates. */
    void reset (std::size_t numSamples);

    /** The next `numSamples` samples of the block, right after the last slice taken; null where the
        block has no room left. */
    float* take (std::size_t numSamples) noexcept;

    /** The samples in the block. */
    std::size_t size() const noexcept { return capacity; }

private:
    void release() noexcept;

    float* block = nullptr;
    std::size_t capacity = 0;     // samples
    std::size_t mappedBytes = 0;  // non-zero where the block was mapped on its own
    std::size_t used = 0;
};
