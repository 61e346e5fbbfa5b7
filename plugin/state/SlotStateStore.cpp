#include "SlotStateStore.h"

namespace
{
constexpr std::uint64_t placeMask = 0xffffffffu;
} // namespace

// Place 0 holds build 0, a default state, which the first current token names.
SlotStateStore::SlotStateStore() = default;

bool SlotStateStore::tryRead (SlotState& state, std::uint64_t& token) const noexcept
{
    token = current.load (std::memory_order_acquire);
    const auto& place = places[(size_t) (token & placeMask) % numPlaces];

    const auto stamp = place.stamp.load (std::memory_order_acquire);

    if ((stamp & 1u) != 0)
        return false;

    const auto build = place.build.load (std::memory_order_relaxed);
    state.epoch = place.epoch.load (std::memory_order_relaxed);
    state.liveSlot = place.liveSlot.load (std::memory_order_relaxed);
    state.switching = place.switching.load (std::memory_order_relaxed);

    for (size_t i = 0; i < state.live.size(); ++i)
    {
        state.live[i] = place.live[i].load (std::memory_order_relaxed);
        state.waiting[i] = place.waiting[i].load (std::memory_order_relaxed);
    }

    std::atomic_thread_fence (std::memory_order_acquire);

    return place.stamp.load (std::memory_order_relaxed) == stamp && build == std::uint32_t (token >> 32);
}

SlotState SlotStateStore::read (std::uint64_t& token) const noexcept
{
    // A read fails only while the place it found is being reused; the next one finds the newer state.
    SlotState state;

    while (! tryRead (state, token))
    {
    }

    return state;
}

bool SlotStateStore::publish (const SlotState& state, std::uint64_t token) noexcept
{
    return write (state, token);
}

void SlotStateStore::replace (const SlotState& state) noexcept
{
    while (! write (state, std::nullopt))
    {
    }
}

bool SlotStateStore::write (const SlotState& state, std::optional<std::uint64_t> expectedToken) noexcept
{
    // A place to write in: claimed, and not the current state's, which readers may be reading. Only its
    // claimer publishes a place, so once claimed and found not current it cannot become current under
    // anyone else.
    const auto build = nextBuild.fetch_add (1);
    auto index = numPlaces;

    for (std::uint32_t i = 0; i < numPlaces && index == numPlaces; ++i)
    {
        const auto candidate = (build + i) % numPlaces;

        if (places[candidate].claimed.exchange (true, std::memory_order_acquire))
            continue;

        if (candidate == std::uint32_t (current.load() & placeMask))
            places[candidate].claimed.store (false, std::memory_order_release);
        else
            index = candidate;
    }

    if (index == numPlaces)
        return false;

    // Readers of an older state that was kept here see the stamp move.
    auto& place = places[index];
    const auto stamp = place.stamp.load (std::memory_order_relaxed);
    place.stamp.store (stamp + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    place.build.store (build, std::memory_order_relaxed);
    place.epoch.store (state.epoch, std::memory_order_relaxed);
    place.liveSlot.store (state.liveSlot, std::memory_order_relaxed);
    place.switching.store (state.switching, std::memory_order_relaxed);

    for (size_t i = 0; i < state.live.size(); ++i)
    {
        place.live[i].store (state.live[i], std::memory_order_relaxed);
        place.waiting[i].store (state.waiting[i], std::memory_order_relaxed);
    }

    place.stamp.store (stamp + 2, std::memory_order_release);

    const auto token = (std::uint64_t (build) << 32) | index;
    auto published = true;

    if (expectedToken.has_value())
    {
        auto expected = *expectedToken;
        published = current.compare_exchange_strong (expected, token, std::memory_order_acq_rel);
    }
    else
    {
        current.store (token, std::memory_order_release);
    }

    place.claimed.store (false, std::memory_order_release);
    return published;
}
