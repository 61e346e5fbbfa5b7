/*
 * Sets up one zeroed block of floats and hands it out as consecutive slices. reset() makes or
 * reuses the block and rewinds the slices, and take() advances `used` through it, so reset() must
 * come before any take(). release() frees the block the way reset() made it: unmapped when
 * `mappedBytes` is set, deleted otherwise.
 */
#include "LineMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined (__linux__)
 #include <sys/mman.h>
#endif

namespace
{
constexpr std::size_t roundUp (std::size_t value, std::size_t step) noexcept
{
    // For example, roundUp (5, 4) gives 8 and roundUp (8, 4) stays 8.
    return (value + step - 1) / step * step;
}
} // namespace

LineMemory::~LineMemory()
{
    release();
}

void LineMemory::reset (std::size_t numSamples)
{
    used = 0;

    // `used` is already rewound, so the kept block is handed out again from its start.
    if (numSamples == capacity && block != nullptr)
    {
        std::fill (block, block + capacity, 0.0f);
        return;
    }

    release();

    if (numSamples == 0)
        return;

    const auto bytes = numSamples * sizeof (float);

   #if defined (__linux__) && defined (MADV_HUGEPAGE)
    // Large pages are 2 MiB on the systems this runs on; the mapping is aligned to one so that the
    // whole block can be backed by them.
    constexpr std::size_t largePage = std::size_t { 2 } << 20;

    if (bytes >= largePage)
    {
        const auto length = roundUp (bytes, largePage);
        // One large page more is mapped so that an aligned start lies somewhere inside the
        // mapping.
        auto* const mapped = static_cast<unsigned char*> (mmap (nullptr, length + largePage, PROT_READ | PROT_WRITE,
                                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        if (mapped == MAP_FAILED)
            throw std::bad_alloc();

        const auto start = roundUp (reinterpret_cast<std::uintptr_t> (mapped), largePage);
        auto* const aligned = reinterpret_cast<unsigned char*> (start);
        const auto before = static_cast<std::size_t> (aligned - mapped);

        if (before > 0)
            munmap (mapped, before);

        // Head and tail trims add up to the one extra page: with `before` at 1 MiB, 1 MiB goes
        // from each end.
        munmap (aligned + length, largePage - before);

        // Only a hint: without large pages the block is mapped page by page as before.
        madvise (aligned, length, MADV_HUGEPAGE);

        block = reinterpret_cast<float*> (aligned);
        capacity = numSamples;
        mappedBytes = length;
        std::memset (block, 0, bytes);
        return;
    }
   #endif

    block = new float[numSamples]();
    capacity = numSamples;
}

float* LineMemory::take (std::size_t numSamples) noexcept
{
    // Comparing against capacity - used cannot overflow, since `used` never exceeds `capacity`.
    if (block == nullptr || numSamples > capacity - used)
        return nullptr;

    auto* const slice = block + used;
    used += numSamples;
    return slice;
}

void LineMemory::release() noexcept
{
   #if defined (__linux__)
    if (mappedBytes > 0)
        munmap (block, mappedBytes);
    else
   #endif
        delete[] block;

    block = nullptr;
    capacity = 0;
    mappedBytes = 0;
    used = 0;
}
