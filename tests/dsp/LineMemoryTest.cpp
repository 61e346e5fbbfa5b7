#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/LineMemory.h"

#include <algorithm>

TEST (LineMemory, HandsOutSilentSlicesOneAfterAnother)
{
    // Small blocks, and blocks large enough to be mapped on their own (2 MiB and more).
    for (const std::size_t size : { std::size_t { 1 }, std::size_t { 1000 }, std::size_t { 524288 }, std::size_t { 7654321 } })
    {
        SCOPED_TRACE (size);
        LineMemory memory;
        EXPECT_EQ (memory.take (1), nullptr);

        memory.reset (size);
        ASSERT_EQ (memory.size(), size);

        auto* const first = memory.take (size / 2);
        auto* const second = memory.take (size - size / 2);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (second, first + size / 2);
        EXPECT_EQ (memory.take (1), nullptr);   // nothing left
        EXPECT_TRUE (std::all_of (first, first + size, [] (float v) { return v == 0.0f; }));

        // The whole block is writable.
        std::fill (first, first + size, 0.5f);

        // Reset to the same size: the same block, silent again, handed out from the start.
        memory.reset (size);
        EXPECT_EQ (memory.take (size), first);
        EXPECT_TRUE (std::all_of (first, first + size, [] (float v) { return v == 0.0f; }));

        // Another size: a block of that size, silent.
        memory.reset (size + 5);
        auto* const grown = memory.take (size + 5);
        ASSERT_NE (grown, nullptr);
        EXPECT_TRUE (std::all_of (grown, grown + size + 5, [] (float v) { return v == 0.0f; }));

        memory.reset (0);
        EXPECT_EQ (memory.size(), 0u);
        EXPECT_EQ (memory.take (1), nullptr);
    }
}
