#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** Parameter writes heard by threads that may not wait, in the order they were heard, for the one thread
    that deals with them. Any thread may add; one thread at a time takes (whoever holds the slots' lock).
    Fixed in size: adding never allocates, locks or waits, and fails only when the queue is full. */
class HeardWrites
{
public:
    struct Write
    {
        int index = -1;
        float value = 0.0f;
        bool edit = false; // made inside a change gesture, as an editor makes it
    };

    static constexpr std::size_t capacity = 4096;

    HeardWrites() noexcept
    {
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Adds a write after every write added before it; false if the queue is full. */
    bool add (const Write& write) noexcept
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

    /** Takes the oldest write whose adding has finished; false if there is none. One taker at a time. */
    bool take (Write& write) noexcept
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

    /** How many writes have been added and not yet taken, some perhaps still being added. */
    std::size_t count() const noexcept
    {
        return head.load (std::memory_order_acquire) - tail.load (std::memory_order_relaxed);
    }

    /** Whether a write is ready to be taken. */
    bool hasWaiting() const noexcept
    {
        const auto position = tail.load (std::memory_order_relaxed);
        return cells[position & mask].sequence.load (std::memory_order_acquire) == position + 1;
    }

private:
    static_assert ((capacity & (capacity - 1)) == 0, "a power of two");
    static constexpr std::size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Write write;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<std::size_t> head { 0 };
    alignas (64) std::atomic<std::size_t> tail { 0 };
};
