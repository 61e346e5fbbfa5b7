#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

namespace KV
{
/**
    A power-of-two ring buffer with a fractional read, used for delay lines.

    Storage is only (re)allocated by resize(); everything else runs on the audio thread without
    allocating or locking. flush() silences the whole ring in O(1): the buffer counts the samples
    written since the last flush and reads anything older than that as 0, so a flushed ring sounds
    exactly like one filled with zeros without touching its storage.
*/
template <typename SampleType>
struct CircularBuffer
{
    CircularBuffer() = default;

    // The atomic flag has no copy or move of its own; copies are only made while setting up. A copy
    // has samples of its own: a copy of what the other ring holds.
    CircularBuffer (const CircularBuffer& other)
        : data (other.data),
          writeIndex (other.writeIndex),
          size (other.size),
          mask (other.mask),
          busy (other.busy.load()),
          written (other.written)
    {
    }

    CircularBuffer (CircularBuffer&& other) noexcept
        : data (std::move (other.data)),
          writeIndex (other.writeIndex),
          size (other.size),
          mask (other.mask),
          busy (other.busy.load()),
          written (other.written)
    {
    }

    CircularBuffer& operator= (const CircularBuffer& other)
    {
        if (this != &other)
        {
            data = other.data;
            copyScalars (other);
        }

        return *this;
    }

    CircularBuffer& operator= (CircularBuffer&& other) noexcept
    {
        if (this != &other)
        {
            data = std::move (other.data);
            copyScalars (other);
        }

        return *this;
    }

    /** Allocates a silent ring of the next power of two at or above minimumLength (at least 1). */
    void resize (int minimumLength)
    {
        busy.store (true, std::memory_order_release);
        writeIndex = 0;
        size = nextPowerOfTwo (minimumLength);
        mask = size - 1;
        data.assign (static_cast<size_t> (size), SampleType (0));
        written = 0;
        busy.store (false, std::memory_order_release);
    }

    /** Whether the ring has storage to write into: after resize(). */
    bool hasStorage() const noexcept { return ! data.empty(); }

    /** Zeroes the storage in place; never allocates. writeIndex stays where it was. */
    void clear() noexcept
    {
        busy.store (true, std::memory_order_release);
        std::fill (data.begin(), data.end(), SampleType (0));
        written = 0;
        busy.store (false, std::memory_order_release);
    }

    /** Silences the ring in O(1); afterwards it reads exactly as after clear(). */
    void flush() noexcept
    {
        written = 0;
    }

    /** Stores one sample and advances; dropped while the storage is being rebuilt. */
    void write (SampleType value) noexcept
    {
        // No storage until the first resize: nothing to write into.
        if (busy.load (std::memory_order_acquire) || data.empty())
            return;

        writeUnlocked (value);
    }

    /**
        Reads `delay` samples behind the most recent write, interpolating linearly:
        read (0) is the newest sample, read (1.5) the mean of the second and third newest.
        The delay is limited to 0 .. size - 1 (a non-finite delay reads as 0 or as the oldest sample).
    */
    SampleType read (SampleType delay) const noexcept
    {
        if (busy.load (std::memory_order_acquire))
            return SampleType (0);

        return readUnlocked (delay);
    }

    /** write() for a caller that has already seen `busy` clear and the storage allocated; lets a
        read and a write of one sample share one look at the flag. */
    void writeUnlocked (SampleType value) noexcept
    {
        auto c = cursor();
        c.write (value);
        release (c);
    }

    /** read() for a caller that has already seen `busy` clear. */
    SampleType readUnlocked (SampleType delay) const noexcept
    {
        return cursor().read (delay);
    }

    /**
        The ring's position and counts copied out, for a loop that reads and writes many samples in a
        row: the copy lives in registers, not behind the ring's other members. Take one with cursor()
        after seeing `busy` clear, and hand it back with release() when the run is over; the ring must
        not be used in any other way meanwhile.
    */
    struct Cursor
    {
        SampleType* data;
        int writeIndex;
        int mask;
        int size;
        int written;

        /** As CircularBuffer::read() on a ring that is not busy. */
        forcedinline SampleType read (SampleType delay) const noexcept { return readFrom<true> (delay); }

        /** read() for a delay whose two samples are known to be held (written since the last flush):
            the same value, without looking at the count. */
        forcedinline SampleType readHeld (SampleType delay) const noexcept { return readFrom<false> (delay); }

        /** Whether every delay up to `longestDelay` reads samples that are held. */
        bool holds (SampleType longestDelay) const noexcept
        {
            return longestDelay + SampleType (1) < static_cast<SampleType> (written);
        }

        /** write() leaving the count alone, for a run of writes that adds to it once with wrote(). */
        forcedinline void put (SampleType value) noexcept
        {
            data[static_cast<size_t> (writeIndex)] = value;
            writeIndex = (writeIndex + 1) & mask;
        }

        /** Counts `count` samples written by put(). */
        void wrote (int count) noexcept
        {
            written += std::min (count, size - written);
        }

        /** Where a read `delay` samples back lands: limited to 0 .. mask, whole samples and a fraction. */
        struct Place
        {
            int whole;
            SampleType fraction;
        };

        forcedinline Place placeOf (SampleType delay) const noexcept
        {
            // Limit before converting to int; the comparisons also map NaN to 0.
            delay = delay > SampleType (0) ? delay : SampleType (0);
            const auto longest = static_cast<SampleType> (mask);
            delay = delay < longest ? delay : longest;

            const auto n = static_cast<int> (delay);
            return { n, delay - static_cast<SampleType> (n) };
        }

        template <bool LookAtCount>
        forcedinline SampleType readFrom (SampleType delay) const noexcept
        {
            const auto [n, f] = placeOf (delay);

            // Both samples are fetched whatever they hold (a masked index always lies in the ring);
            // those older than the last flush are silent.
            auto newer = data[static_cast<unsigned> (writeIndex - n - 1) & static_cast<unsigned> (mask)];
            auto older = data[static_cast<unsigned> (writeIndex - n - 2) & static_cast<unsigned> (mask)];

            if constexpr (LookAtCount)
            {
                newer = n < written ? newer : SampleType (0);
                older = n + 1 < written ? older : SampleType (0);
            }

            return f * older + (SampleType (1) - f) * newer;
        }

        /** `count` reads of one delay, each made as many writes after this cursor as its place in the
            run: out[j] = after (j).readHeld (delay). For a delay whose samples are held and that reaches
            back at least `count` - 1 samples, so that no read lands on a sample of the run's own
            writes. Along the run both samples move up the ring one place per read, so the run reads
            one stretch of the ring (two where it wraps). */
        void readRunHeld (SampleType delay, SampleType* out, int count) const noexcept
        {
            const auto [n, f] = placeOf (delay);
            const auto g = SampleType (1) - f;
            const auto first = static_cast<int> (static_cast<unsigned> (writeIndex - n - 2) & static_cast<unsigned> (mask));

            if (first + count < size)
            {
                const auto* older = data + first;

                for (int j = 0; j < count; ++j)
                    out[j] = f * older[j] + g * older[j + 1];
            }
            else
            {
                for (int j = 0; j < count; ++j)
                    out[j] = f * data[(first + j) & mask] + g * data[(first + j + 1) & mask];
            }
        }

        /** put() for a run of `count` values, at most the ring's size. */
        void putRun (const SampleType* values, int count) noexcept
        {
            const auto before = std::min (count, size - writeIndex);
            std::copy (values, values + before, data + writeIndex);
            std::copy (values + before, values + count, data);
            writeIndex = (writeIndex + count) & mask;
        }

        /** This cursor as it will stand after `count` more writes, for reads made ahead of writes that
            they do not reach. */
        Cursor after (int count) const noexcept
        {
            return { data, (writeIndex + count) & mask, mask, size, written + std::min (count, size - written) };
        }

        /** As CircularBuffer::write() on a ring that is not busy. */
        void write (SampleType value) noexcept
        {
            data[static_cast<size_t> (writeIndex)] = value;
            writeIndex = (writeIndex + 1) & mask;
            written += written < size ? 1 : 0;
        }
    };

    Cursor cursor() const noexcept
    {
        // A ring that was never sized has no storage: its cursor reads one silent sample.
        if (data.empty())
            return { &silence, 0, 0, 1, 0 };

        return { const_cast<SampleType*> (data.data()), writeIndex, mask, size, written };
    }

    void release (const Cursor& c) noexcept
    {
        if (data.empty())
            return;

        writeIndex = c.writeIndex;
        written = c.written;
    }

    std::vector<SampleType> data;
    int writeIndex = 0;
    int size = 1024;
    int mask = 1023;
    std::atomic<bool> busy { false };

    /** Samples written since the last flush, clear or resize, saturating at size. Only the thread that
        reads and writes the ring touches it. */
    int written = 0;

private:
    // What a cursor of a ring without storage points at; nothing is ever written to it (write() skips
    // such a ring, and release() ignores a cursor of it).
    static inline SampleType silence {};

    static int nextPowerOfTwo (int minimumLength) noexcept
    {
        constexpr int largest = 1 << 30;
        int length = 1;

        while (length < minimumLength && length < largest)
            length <<= 1;

        return length;
    }

    void copyScalars (const CircularBuffer& other) noexcept
    {
        writeIndex = other.writeIndex;
        size = other.size;
        mask = other.mask;
        busy.store (other.busy.load());
        written = other.written;
    }
};
} // namespace KV
