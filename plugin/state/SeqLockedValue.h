#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

/** A small value that one thread writes without ever waiting and other threads read whole.

    The writer (at most one at a time) never blocks, allocates or loops, so it may run on the audio thread.
    A reader copies the value and tries again if a write overlapped its copy; it runs on other threads. The
    value is kept in atomic words, so a copy that overlaps a write is a race the reader sees and drops,
    not undefined behaviour. */
template <typename T>
class SeqLockedValue
{
    static_assert (std::is_trivially_copyable_v<T>, "the value is copied as raw words");

public:
    SeqLockedValue() noexcept = default;
    explicit SeqLockedValue (const T& initial) noexcept { store (initial); }

    /** Publishes a new value. Never waits. */
    void store (const T& value) noexcept
    {
        Words w {};
        std::memcpy (w.data(), &value, sizeof (T));

        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed); // odd: a write is under way
        std::atomic_thread_fence (std::memory_order_release);

        for (size_t i = 0; i < numWords; ++i)
            words[i].store (w[i], std::memory_order_relaxed);

        sequence.store (s + 2, std::memory_order_release);
    }

    /** The last value published whole. Not for the audio thread: it retries while writes overlap it. */
    T load() const noexcept
    {
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);

            if ((before & 1u) == 0)
            {
                Words w {};

                for (size_t i = 0; i < numWords; ++i)
                    w[i] = words[i].load (std::memory_order_relaxed);

                std::atomic_thread_fence (std::memory_order_acquire);

                if (sequence.load (std::memory_order_relaxed) == before)
                {
                    T value;
                    std::memcpy (&value, w.data(), sizeof (T));
                    return value;
                }
            }

            std::this_thread::yield();
        }
    }

private:
    static constexpr size_t numWords = (sizeof (T) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);
    using Words = std::array<std::uint32_t, numWords>;

    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint32_t>, numWords> words {};
};
