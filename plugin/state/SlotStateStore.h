#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

/** The two split-testing slots as the changes of "a" and "b" so far have left them, whether or not the
    parameters hold that yet. A change of "a" or "b" that chooses the other slot makes a new one at once: the
    sound playing then becomes the record of the slot left, and the chosen slot's record plays but for the
    sound parameters written after that change. */
struct SlotState
{
    static constexpr int slotA = 0, slotB = 1;
    static constexpr int numSound = 31;
    using Sound = std::array<float, numSound>;

    std::uint32_t epoch = 0; // the change that made it: writes marked with it or later are the live slot's
    int liveSlot = slotA;
    bool switching = false;  // the sound parameters still hold the slot left
    Sound live {};           // while switching: the chosen slot's record
    Sound waiting {};        // the record of the slot that is not live
};

/** Holds the current SlotState where any thread, the audio thread among them, reads it and replaces it
    without a lock and without waiting for another thread. */
class SlotStateStore
{
public:
    /** Starts with a default SlotState. */
    SlotStateStore();

    /** One attempt at reading the current state; false if a replacement overlapped it. token names what was
        read, for publish. */
    bool tryRead (SlotState& state, std::uint64_t& token) const noexcept;

    /** Reads the current state, trying again while replacements overlap (never on the audio thread). */
    SlotState read (std::uint64_t& token) const noexcept;

    /** Makes state the current one if the current one is still the one named by token; false if another
        was published meanwhile, or if every place is being written at once. */
    bool publish (const SlotState& state, std::uint64_t token) noexcept;

    /** Makes state the current one, whatever it replaces. */
    void replace (const SlotState& state) noexcept;

private:
    /** A state in a place of its own: the stamp is odd while it is written. */
    struct Place
    {
        std::atomic<bool> claimed { false }; // by the one writer that may write here now
        std::atomic<std::uint32_t> stamp { 0 }, build { 0 }, epoch { 0 };
        std::atomic<int> liveSlot { SlotState::slotA };
        std::atomic<bool> switching { false };
        std::array<std::atomic<float>, SlotState::numSound> live {}, waiting {};
    };

    bool write (const SlotState& state, std::optional<std::uint64_t> token) noexcept;

    static constexpr std::uint32_t numPlaces = 16;
    std::array<Place, numPlaces> places;
    std::atomic<std::uint64_t> current { 0 }; // (build << 32) | place
    std::atomic<std::uint32_t> nextBuild { 1 };
};
