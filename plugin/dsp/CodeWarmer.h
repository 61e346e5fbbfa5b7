#pragma once

#include <cstddef>

/**
    Keeps functions the engine may switch to at any moment near the processor: each call brings a few
    more cache lines of their code into the processor's second-level cache, taking the functions in
    turn and going round and round a window from each one's start. When the engine does switch, the
    function starts from there instead of from main memory.

    Only a hint to the processor: it changes nothing any code does, reads no memory that could fault,
    allocates nothing and takes no lock.
*/
class CodeWarmer
{
public:
    /** The part of a function's code kept warm: its first 48 KiB, which holds each voice loop. */
    static constexpr std::size_t windowBytes = 48 * 1024;
    static constexpr std::size_t lineBytes = 64;

    /** Brings `numLines` more cache lines of the `count` functions' code toward the processor. */
    void step (const void* const* functions, int count, int numLines) noexcept
    {
        if (count <= 0)
            return;

       #if defined (__GNUC__)
        for (int i = 0; i < numLines; ++i)
        {
            if (next >= count)
            {
                next = 0;
                offset = offset + lineBytes < windowBytes ? offset + lineBytes : 0;
            }

            __builtin_prefetch (static_cast<const char*> (functions[next++]) + offset, 0, 2);
        }
       #else
        (void) functions;
        (void) numLines;
       #endif
    }

    /** The address of a function's code, for step(). */
    template <typename Function>
    static const void* codeOf (Function* function) noexcept
    {
        return reinterpret_cast<const void*> (function);
    }

private:
    int next = 0;
    std::size_t offset = 0;
};
