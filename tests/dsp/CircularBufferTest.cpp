#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using Buffer = KV::CircularBuffer<float>;

Buffer withSamples (int length, std::initializer_list<float> samples)
{
    Buffer buffer;
    buffer.resize (length);

    for (auto s : samples)
        buffer.write (s);

    return buffer;
}

TEST (CircularBuffer, ResizeRoundsUpToAPowerOfTwoOfSilence)
{
    struct Case
    {
        int length, size;
    };

    const Case cases[] { { 176400, 262144 }, { 192000, 262144 }, { 384000, 524288 }, { 768000, 1048576 },
                         { 1024, 1024 },     { 1025, 2048 },     { 3, 4 },           { 2, 2 },
                         { 1, 1 },           { 39200, 65536 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        Buffer buffer;
        buffer.write (1.0f); // no storage yet: dropped, not out of bounds
        buffer.resize (c.length);

        EXPECT_EQ (buffer.size, c.size);
        EXPECT_EQ (buffer.mask, c.size - 1);
        EXPECT_EQ (buffer.writeIndex, 0);
        EXPECT_FALSE (buffer.busy.load());
        ASSERT_EQ (buffer.data.size(), static_cast<size_t> (c.size));
        EXPECT_TRUE (std::all_of (buffer.data.begin(), buffer.data.end(), [] (float v) { return v == 0.0f; }));
    }
}

TEST (CircularBuffer, FreshBufferHasPlaceholderSizeAndNoStorage)
{
    Buffer buffer;
    EXPECT_EQ (buffer.size, 1024);
    EXPECT_EQ (buffer.mask, 1023);
    EXPECT_EQ (buffer.writeIndex, 0);
    EXPECT_FALSE (buffer.busy.load());
    EXPECT_TRUE (buffer.data.empty());

    // Used before it is sized: silent and safe.
    buffer.write (0.5f);
    buffer.clear();
    buffer.flush();
    EXPECT_EQ (buffer.read (0.0f), 0.0f);
    EXPECT_EQ (buffer.writeIndex, 0);
}

TEST (CircularBuffer, NonPositiveLengthKeepsAUsableRing)
{
    for (const auto length : { 0, -1, -176400, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (length);
        Buffer buffer;
        buffer.resize (length);

        EXPECT_EQ (buffer.size, 1);
        EXPECT_EQ (buffer.mask, 0);
        ASSERT_EQ (buffer.data.size(), 1u);

        buffer.write (0.25f);
        buffer.write (0.75f);
        EXPECT_EQ (buffer.writeIndex, 0);
        EXPECT_EQ (buffer.read (0.0f), 0.75f);
        EXPECT_EQ (buffer.read (3.0f), 0.75f);
    }
}

TEST (CircularBuffer, FractionalReadInterpolatesBetweenNeighbours)
{
    const auto buffer = withSamples (8, { 1.0f, 2.0f, 3.0f });

    EXPECT_FLOAT_EQ (buffer.read (0.0f), 3.0f);
    EXPECT_FLOAT_EQ (buffer.read (1.0f), 2.0f);
    EXPECT_FLOAT_EQ (buffer.read (0.5f), 2.5f);
    EXPECT_FLOAT_EQ (buffer.read (1.25f), 1.75f);
    EXPECT_FLOAT_EQ (buffer.read (2.0f), 1.0f);
    EXPECT_FLOAT_EQ (buffer.read (2.5f), 0.5f); // toward silence before the first write
}

TEST (CircularBuffer, WritesWrapAndTheOldestSampleStaysReachable)
{
    Buffer buffer;
    buffer.resize (4);

    for (int i = 1; i <= 6; ++i)
        buffer.write (static_cast<float> (i));

    EXPECT_EQ (buffer.writeIndex, 2);
    EXPECT_EQ (buffer.read (0.0f), 6.0f);
    EXPECT_EQ (buffer.read (3.0f), 3.0f);
}

TEST (CircularBuffer, DelaysOutsideTheLineAreLimitedToIt)
{
    auto buffer = withSamples (4, { 1.0f, 2.0f, 3.0f, 4.0f }); // newest 4, oldest 1

    struct Case
    {
        float delay, expected;
    };

    const Case cases[] { { std::numeric_limits<float>::quiet_NaN(), 4.0f },
                         { -std::numeric_limits<float>::infinity(), 4.0f },
                         { -0.5f, 4.0f },
                         { -3.0e9f, 4.0f },
                         { 3.0f, 1.0f },
                         { 3.5f, 1.0f },
                         { 1.0e30f, 1.0f },
                         { 3.0e9f, 1.0f },
                         { std::numeric_limits<float>::infinity(), 1.0f },
                         { std::numeric_limits<float>::max(), 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        EXPECT_EQ (buffer.read (c.delay), c.expected);
    }
}

TEST (CircularBuffer, WhileBusyReadsAreSilentAndWritesDropped)
{
    auto buffer = withSamples (8, { 1.0f, 2.0f, 3.0f });
    const auto before = buffer.data;

    buffer.busy = true;
    EXPECT_EQ (buffer.read (0.0f), 0.0f);
    EXPECT_EQ (buffer.read (1.5f), 0.0f);
    buffer.write (9.0f);
    EXPECT_EQ (buffer.writeIndex, 3);
    EXPECT_EQ (buffer.data, before);

    buffer.busy = false;
    EXPECT_EQ (buffer.read (0.0f), 3.0f);
}

TEST (CircularBuffer, ClearZeroesInPlaceAndKeepsTheWritePosition)
{
    auto buffer = withSamples (8, { 1.0f, 2.0f, 3.0f });
    const auto* storage = buffer.data.data();
    const auto capacity = buffer.data.capacity();

    buffer.clear();

    EXPECT_EQ (buffer.writeIndex, 3);
    EXPECT_EQ (buffer.size, 8);
    EXPECT_EQ (buffer.data.data(), storage);
    EXPECT_EQ (buffer.data.capacity(), capacity);
    EXPECT_TRUE (std::all_of (buffer.data.begin(), buffer.data.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_FALSE (buffer.busy.load());

    buffer.write (5.0f);
    EXPECT_EQ (buffer.read (0.0f), 5.0f);
    EXPECT_EQ (buffer.read (1.0f), 0.0f);
}

TEST (CircularBuffer, FlushSoundsExactlyLikeClear)
{
    // Two rings with the same history: one zeroed, one flushed. Every later read must agree,
    // through the first lap after the flush and well beyond it.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::uniform_real_distribution<float> delay (-2.0f, 70.0f);

    Buffer cleared, flushed;
    cleared.resize (64);
    flushed.resize (64);

    for (int i = 0; i < 100; ++i)
    {
        const auto s = sample (random);
        cleared.write (s);
        flushed.write (s);
    }

    // The reference reads its zeroed storage directly, with no part of it treated as flushed.
    cleared.clear();
    cleared.written = cleared.size;
    const auto* storage = flushed.data.data();
    flushed.flush();
    EXPECT_EQ (flushed.writeIndex, cleared.writeIndex);
    EXPECT_EQ (flushed.data.data(), storage);

    for (int i = 0; i < 200; ++i)
    {
        for (int r = 0; r < 8; ++r)
        {
            const auto d = delay (random);
            ASSERT_EQ (flushed.read (d), cleared.read (d)) << "sample " << i << ", delay " << d;
        }

        const auto s = sample (random);
        cleared.write (s);
        flushed.write (s);
    }
}

TEST (CircularBuffer, FlushedRingIsSilentUntilWrittenAgain)
{
    auto buffer = withSamples (16, { 1.0f, 2.0f, 3.0f, 4.0f });
    buffer.flush();

    for (int d = 0; d < 16; ++d)
        EXPECT_EQ (buffer.read (static_cast<float> (d)), 0.0f);

    buffer.write (7.0f);
    EXPECT_EQ (buffer.read (0.0f), 7.0f);
    EXPECT_FLOAT_EQ (buffer.read (0.5f), 3.5f);
    EXPECT_EQ (buffer.read (1.0f), 0.0f);
    EXPECT_EQ (buffer.writeIndex, 5);
}

TEST (CircularBuffer, CopiesCarryTheirOwnSamples)
{
    std::vector<Buffer> lines;
    lines.emplace_back();
    lines.back().resize (4);
    lines.back().write (0.5f);
    lines.back().write (0.75f);

    for (int i = 0; i < 20; ++i)
        lines.emplace_back(); // reallocates the vector, moving the first ring

    auto& original = lines.front();
    EXPECT_EQ (original.read (0.0f), 0.75f);

    // A copy made by construction and one made by assignment onto a ring of another size.
    Buffer constructed (original);
    Buffer assigned;
    assigned.resize (64);
    assigned = original;

    for (auto* copy : { &constructed, &assigned })
    {
        // The same history, in samples of its own.
        EXPECT_NE (copy->cursor().data, original.cursor().data);
        EXPECT_EQ (copy->size, 4);
        EXPECT_EQ (copy->read (0.0f), 0.75f);
        EXPECT_EQ (copy->read (1.0f), 0.5f);

        // Writing round the whole copy leaves the original as it was.
        for (int i = 0; i < 4; ++i)
            copy->write (0.25f);

        EXPECT_EQ (original.read (0.0f), 0.75f);
        EXPECT_EQ (original.read (1.0f), 0.5f);
    }

    // And writing into the original leaves the copies as they were.
    original.write (-1.0f);
    EXPECT_EQ (original.read (0.0f), -1.0f);
    EXPECT_EQ (constructed.read (0.0f), 0.25f);
    EXPECT_EQ (assigned.read (0.0f), 0.25f);
}
} // namespace

TEST (CircularBuffer, RunsOfReadsAndWritesMatchOneSampleAtATime)
{
    // A run of reads of one delay, and a run of writes, must give exactly what the same reads and
    // writes give one at a time: wherever the run starts, including runs that cross the end of the
    // ring, and for delays with and without a fraction, beyond the ring, negative or NaN.
    struct Case
    {
        int start;   // writes made before the run
        float delay;
        int count;
    };

    const Case cases[] = {
        { 70, 20.0f, 16 },   { 70, 20.25f, 16 },  { 120, 15.5f, 16 },  { 125, 40.75f, 16 },
        { 100, 63.0f, 1 },   { 100, 500.0f, 32 }, { 127, 31.0f, 32 },  { 96, 47.9f, 48 },
        { 64, -3.0f, 1 },    { 64, std::numeric_limits<float>::quiet_NaN(), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "start " << c.start << ", delay " << c.delay << ", count " << c.count);

        Buffer ring;
        ring.resize (64);

        for (int i = 0; i < c.start; ++i)
            ring.write (std::sin (static_cast<float> (i) * 0.37f) + static_cast<float> (i % 7));

        const auto cursor = ring.cursor();

        std::vector<float> run (static_cast<size_t> (c.count));
        cursor.readRunHeld (c.delay, run.data(), c.count);

        for (int j = 0; j < c.count; ++j)
        {
            const auto single = cursor.after (j).readHeld (c.delay);
            EXPECT_EQ (std::memcmp (&run[static_cast<size_t> (j)], &single, sizeof (float)), 0) << "read " << j;
        }

        // The writes: one ring takes them as a run, a copy one by one.
        Buffer copy (ring);
        auto runCursor = ring.cursor();
        auto singleCursor = copy.cursor();
        std::vector<float> values (static_cast<size_t> (c.count));

        for (int j = 0; j < c.count; ++j)
            values[static_cast<size_t> (j)] = -1.0f - static_cast<float> (j);

        runCursor.putRun (values.data(), c.count);

        for (auto v : values)
            singleCursor.put (v);

        EXPECT_EQ (runCursor.writeIndex, singleCursor.writeIndex);
        EXPECT_EQ (ring.data, copy.data);
    }
}
