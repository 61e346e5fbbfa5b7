#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

/** Parameter writes heard by threads that may not wait, in the order they were heard, for the one thread
    that deals with them. Any thread may add; one thread at a time takes (whoever holds the slots' lock).

    Fixed in size: adding never allocates, locks, waits or fails. Once the queue is full, what is heard
    goes aside until the taker has caught up with the queue: of one parameter's writes set aside only the
    last is kept, which is the value the parameter holds, and they come out after everything queued, in the
    order they were heard. Writes of one parameter must be added one at a time, as JUCE notifies a
    parameter under its own lock. */
class HeardWrites
{
public:
    struct Write
    {
        int index = -1;
        float value = 0.0f;
        bool edit = false;       // made inside a change gesture, as an editor makes it
        std::uint32_t order = 0; // when it was heard, counted round in steps of two
    };

    static constexpr std::size_t capacity = 4096;
    static constexpr int maxIndices = 64;

    HeardWrites() noexcept
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Adds a write of the parameter with this index (below maxIndices), heard now. */
    void add (int index, float value, bool edit) noexcept
    {
        const Write write { index, value, edit, nextOrder.fetch_add (2) };
        latest[(std::size_t) index].store (write.order);

        if (! settingAside.load() && enqueue (write))
            return;

        // Stored before its index is flagged, and the flag raised last: a taker that has just lowered the
        // flag either takes this write with what it gathers now, or a later write of the same parameter
        // goes aside after it.
        aside[(std::size_t) index].store (pack (write));
        asideIndices.fetch_or (std::uint64_t (1) << index);
        settingAside = true;
    }

    /** Takes the oldest write whose adding has finished; false if there is none. One taker at a time. */
    bool take (Write& write) noexcept
    {
        if (batchNext.load() == batchSize.load() && ! dequeue (write) && ! gatherAside())
            return false;

        if (const auto next = batchNext.load(); next < batchSize.load())
        {
            write = batch[(std::size_t) next];
            batchNext = next + 1;
        }

        lastTaken[(std::size_t) write.index] = write.order;
        return true;
    }

    /** Whether a write of this parameter was heard after the last one taken. For the taker. */
    bool heardAgain (int index) const noexcept
    {
        return latest[(std::size_t) index].load() != lastTaken[(std::size_t) index];
    }

    /** How many writes wait to be taken, some perhaps still being added. */
    std::size_t count() const noexcept
    {
        const auto queued = head.load (std::memory_order_acquire) - tail.load (std::memory_order_relaxed);
        const auto batched = std::max (0, batchSize.load() - batchNext.load());
        return queued + (std::size_t) batched + (std::size_t) popCount (asideIndices.load());
    }

    /** Whether a write is ready to be taken. */
    bool hasWaiting() const noexcept
    {
        const auto position = tail.load (std::memory_order_relaxed);

        if (batchNext.load() < batchSize.load() || cells[position & mask].sequence.load (std::memory_order_acquire) == position + 1)
            return true;

        return asideIndices.load() != 0 && head.load (std::memory_order_acquire) == position;
    }

private:
    static_assert ((capacity & (capacity - 1)) == 0, "a power of two");
    static constexpr std::size_t mask = capacity - 1;

    bool enqueue (const Write& write) noexcept
    {
        auto position = head.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto lead = (std::intptr_t) sequence - (std::intptr_t) position;

            if (lead == 0)
            {
                if (head.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.write = write;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lead < 0)
            {
                return false;
            }
            else
            {
                position = head.load (std::memory_order_relaxed);
            }
        }
    }

    bool dequeue (Write& write) noexcept
    {
        const auto position = tail.load (std::memory_order_relaxed);
        auto& cell = cells[position & mask];

        if (cell.sequence.load (std::memory_order_acquire) != position + 1)
            return false;

        write = cell.write;
        cell.sequence.store (position + capacity, std::memory_order_release);
        tail.store (position + 1, std::memory_order_relaxed);
        return true;
    }

    /** Once everything queued is taken (none still being added either), what was set aside becomes the
        batch, in the order heard. */
    bool gatherAside() noexcept
    {
        if (asideIndices.load() == 0 || head.load (std::memory_order_acquire) != tail.load (std::memory_order_relaxed))
            return false;

        settingAside = false;
        auto indices = asideIndices.exchange (0);
        int size = 0;

        for (int index = 0; indices != 0; ++index, indices >>= 1)
        {
            if ((indices & 1) == 0)
                continue;

            auto write = unpack (index, aside[(std::size_t) index].load());
            auto place = size++;

            // Few enough to sort as they come; the orders count round, so compare their distance.
            for (; place > 0 && (std::int32_t) (write.order - batch[(std::size_t) place - 1].order) < 0; --place)
                batch[(std::size_t) place] = batch[(std::size_t) place - 1];

            batch[(std::size_t) place] = write;
        }

        batchNext = 0;
        batchSize = size;
        return size > 0;
    }

    static std::uint64_t pack (const Write& write) noexcept
    {
        std::uint32_t valueBits;
        std::memcpy (&valueBits, &write.value, sizeof (valueBits));
        return (std::uint64_t (write.order | (write.edit ? 1u : 0u)) << 32) | valueBits;
    }

    static Write unpack (int index, std::uint64_t packed) noexcept
    {
        const auto high = (std::uint32_t) (packed >> 32);
        const auto valueBits = (std::uint32_t) packed;
        Write write;
        write.index = index;
        std::memcpy (&write.value, &valueBits, sizeof (valueBits));
        write.edit = (high & 1u) != 0;
        write.order = high & ~1u;
        return write;
    }

    static int popCount (std::uint64_t bits) noexcept
    {
        int n = 0;
        for (; bits != 0; bits &= bits - 1)
            ++n;
        return n;
    }

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Write write;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<std::size_t> head { 0 };
    alignas (64) std::atomic<std::size_t> tail { 0 };

    // Every parameter's last write heard, and the one taken last (the taker's own).
    std::atomic<std::uint32_t> nextOrder { 2 }; // none taken yet reads as 0
    std::array<std::atomic<std::uint32_t>, maxIndices> latest {};
    std::array<std::uint32_t, maxIndices> lastTaken {};

    // Writes set aside, a cell per parameter, and the taker's batch of them in order.
    std::atomic<bool> settingAside { false };
    std::atomic<std::uint64_t> asideIndices { 0 };
    std::array<std::atomic<std::uint64_t>, maxIndices> aside {};
    std::array<Write, maxIndices> batch {};
    std::atomic<int> batchSize { 0 }, batchNext { 0 }; // atomic only so that anyone may look
};
