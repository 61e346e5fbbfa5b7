#pragma once

#include <JuceHeader.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** The reverse-playback line: written forwards, read backwards in segments of one delay time.

    Reads are addressed by their distance behind the write position (`readLag`), so positions never
    go negative or wrap into recent audio, and a read further back than the ring holds is held at the
    oldest sample it still has. `written` counts the samples written since the last flush (up to the
    ring's length): anything older reads as silence, which makes a flush O(1). */
struct ReverseBuffer
{
    const float* delayTime = nullptr;
    int readLag = 0;         // distance of the next backward read's base behind the write position
    int writeIndex = 0;
    int mask = 0;
    int size = 0;
    int segmentCount = 0;
    float maxFade = 0.0f;
    float minFade = 0.0f;
    int written = 0;         // samples written since the last flush, at most `size`
    std::vector<float> data;

    /** Sizes the line, silent, for a rate: `length` samples, a power of two. */
    void prepare (float sr, int length, const float* delayTimeSource)
    {
        jassert (length > 0 && (length & (length - 1)) == 0);
        size = length;
        data.assign (static_cast<size_t> (size), 0.0f);
        mask = size - 1;
        delayTime = delayTimeSource;
        readLag = 0;
        writeIndex = 0;
        written = 0;
        minFade = sr / 1000.0f;
        maxFade = minFade * 30.0f;
    }

    /** Forgets everything written so far; the storage is overwritten as new audio arrives. */
    void flush() noexcept { written = 0; }

    /** The line's positions and counts copied out for a run of samples, so that a loop keeps them in
        registers. Hand the copy back with release(); the line must not be used otherwise meanwhile. */
    struct Cursor
    {
        float* data;
        int readLag;
        int writeIndex;
        int mask;
        int size;
        int segmentCount;
        int written;
        float maxFade;
        float minFade;

        void write (float value) noexcept
        {
            data[static_cast<size_t> (writeIndex)] = value;
            writeIndex = (writeIndex + 1) & mask;
            written += (written < size) ? 1 : 0;
            readLag = std::min (readLag + 1, lagLimit);
        }

        /** Sample `lag` positions behind the write position (1 is the newest); silence if not written
            since the last flush. */
        float sampleAt (int lag) const noexcept
        {
            const auto value = data[static_cast<size_t> ((writeIndex - lag) & mask)];
            return static_cast<unsigned> (lag - 1) < static_cast<unsigned> (written) ? value : 0.0f;
        }

        /** One backward read of the current segment for the delay time t, `offset` samples further back
            (its sign is ignored), with the segment's fade-in and fade-out window. Advances the segment. */
        forcedinline float read (float t, float offset, float echoOffset) noexcept
        {
            const auto e = t - 1.0f;
            const auto fade = std::max (minFade, std::min (e * 0.5f, maxFade));
            const auto n = static_cast<float> (segmentCount);

            float g = 1.0f;

            if (n <= fade)
                g = n / fade;
            else if (n >= e - fade)
                g = 1.0f - (n - (e - fade)) / (e - (e - fade));

            // A segment count left beyond a shortened delay time must not turn the window negative.
            g = juce::jlimit (0.0f, 1.0f, g);

            // Distance behind the write position, held inside what the ring holds.
            const auto distance = std::min (static_cast<float> (readLag) + std::abs (offset),
                                            static_cast<float> (size - 2));
            const auto whole = std::floor (distance);
            const auto lagA = static_cast<int> (whole) + (distance > whole ? 1 : 0);  // the older sample
            const auto f = static_cast<float> (lagA) - distance;                       // weight of the newer one
            const auto a = sampleAt (lagA);
            const auto b = sampleAt (lagA - 1);

            readLag = std::min (readLag + 1, lagLimit);

            if (n >= e)
            {
                readLag = static_cast<int> (t * echoOffset) + 1;
                segmentCount = 0;
            }
            else
            {
                ++segmentCount;
            }

            return f >= 1.0f ? g * b : g * ((1.0f - f) * a + f * b);
        }
    };

    Cursor cursor() noexcept
    {
        return { data.data(), readLag, writeIndex, mask, size, segmentCount, written, maxFade, minFade };
    }

    void release (const Cursor& c) noexcept
    {
        readLag = c.readLag;
        writeIndex = c.writeIndex;
        segmentCount = c.segmentCount;
        written = c.written;
    }

    void write (float value) noexcept
    {
        auto c = cursor();
        c.write (value);
        release (c);
    }

    /** One backward read of the current segment (delay time *delayTime); see Cursor::read(). */
    float read (float offset, float echoOffset) noexcept
    {
        auto c = cursor();
        const auto value = c.read (*delayTime, offset, echoOffset);
        release (c);
        return value;
    }

    // Reads are held at the ring's length anyway; this only keeps the lag from overflowing while
    // the line is written but not read.
    static constexpr int lagLimit = 1 << 30;
};
