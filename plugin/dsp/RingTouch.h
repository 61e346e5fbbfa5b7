#pragma once

#include <algorithm>

/**
    Reads one sample in each cache line that holds `count` samples of a ring, from index `first` on,
    wrapping with `mask` (the ring's length less one). At most the first `maxSamples` are read; a run
    that goes on is followed by the processor's own prefetcher.

    For keeping samples that a loop will soon need near the processor: a line read here now is not
    waited for later. (Prefetch hints do not do this reliably: a processor may drop them.) Changes no
    value, reads only inside the ring, allocates nothing and takes no lock.
*/
struct RingTouch
{
    static constexpr int maxSamples = 128;
    static constexpr int samplesPerLine = 16;   // 64-byte lines of 4-byte samples

    /** Cache lines read by read() for `count` samples. */
    static constexpr int linesFor (int count) noexcept
    {
        return std::min (count, maxSamples) / samplesPerLine + 1;
    }

    static void read (const float* data, int mask, int first, int count) noexcept
    {
        if (data == nullptr || count <= 0)
            return;

        count = std::min (count, maxSamples);

        // Volatile reads: the compiler keeps each one although nothing uses the value.
        for (int k = 0; k < count; k += samplesPerLine)
            touch (data + ((first + k) & mask));

        touch (data + ((first + count - 1) & mask));
    }

private:
    static void touch (const float* sample) noexcept
    {
        [[maybe_unused]] const auto value = *static_cast<const volatile float*> (sample);
    }
};
