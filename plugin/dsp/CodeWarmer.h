#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/**
    Keeps code the engine may switch to at any moment near the processor: each call brings a few more
    cache lines of it toward the processor, taking the regions in turn and going round and round each
    one from its start. When the engine does switch, the code starts from there instead of from main
    memory.

    Where the caller has said which addresses hold readable code (setReadable()), each line is read:
    a processor may drop a prefetch hint, but not a read. Elsewhere it is only a prefetch hint, which
    cannot fault. Changes nothing any code does, allocates nothing and takes no lock.
*/
class CodeWarmer
{
public:
    /** The part of a voice loop's code kept warm: its first 48 KiB, which holds the whole loop. */
    static constexpr std::size_t voiceBytes = 48 * 1024;
    static constexpr std::size_t lineBytes = 64;

    /** Code to keep warm: `bytes` from `start`. */
    struct Region
    {
        const void* start = nullptr;
        std::size_t bytes = 0;
    };

    /** The addresses [start, end) that hold code and may be read; an empty range reads nothing. */
    void setReadable (std::uintptr_t start, std::uintptr_t end) noexcept
    {
        readableStart = start;
        readableEnd = end > start ? end : start;
    }

    /** Brings `numLines` more cache lines of the `count` regions toward the processor. */
    void step (const Region* regions, int count, int numLines) noexcept
    {
        std::size_t longest = 0;

        for (int i = 0; i < count; ++i)
            longest = regions[i].bytes > longest ? regions[i].bytes : longest;

        if (longest == 0)
            return;

        // A region shorter than the offset reached is passed over without using up the budget; the
        // visits are bounded all the same.
        auto warmed = 0;

        for (int visits = 0; warmed < numLines && visits < numLines * count; ++visits)
        {
            if (next >= count)
            {
                next = 0;
                offset = offset + lineBytes < longest ? offset + lineBytes : 0;
            }

            const auto& region = regions[next++];

            if (region.start != nullptr && offset < region.bytes)
            {
                bringNear (static_cast<const char*> (region.start) + offset);
                ++warmed;
            }
        }
    }

    /** A function's code as a region. */
    template <typename Function>
    static Region codeOf (Function* function, std::size_t bytes) noexcept
    {
        return { reinterpret_cast<const void*> (function), bytes };
    }

    /** A non-virtual member function's code as a region, where the compiler's ABI says where it
        starts (GCC and Clang: the first word of a pointer to a non-virtual member function);
        elsewhere an empty region. */
    template <typename Member>
    static Region memberCodeOf (Member member, std::size_t bytes) noexcept
    {
       #if defined (__GNUC__)
        static_assert (sizeof (Member) >= sizeof (const void*));
        const void* start = nullptr;
        std::memcpy (&start, &member, sizeof (start));
        return { start, bytes };
       #else
        (void) member;
        (void) bytes;
        return {};
       #endif
    }

private:
    void bringNear (const char* address) const noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t> (address);

        if (at >= readableStart && at < readableEnd)
        {
            // Volatile: the compiler keeps the read although nothing uses the value.
            [[maybe_unused]] const auto value = *reinterpret_cast<const volatile unsigned char*> (address);
            return;
        }

       #if defined (__GNUC__)
        __builtin_prefetch (address, 0, 2);
       #endif
    }

    int next = 0;
    std::size_t offset = 0;
    std::uintptr_t readableStart = 0;
    std::uintptr_t readableEnd = 0;
};
