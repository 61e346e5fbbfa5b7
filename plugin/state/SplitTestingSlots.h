#pragma once

#include <JuceHeader.h>

#include "HeardWrites.h"
#include "MessageThreadPoll.h"
#include "PresetParams.h"

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

/** The two split-testing slots, and the telling of what was stored into the parameters.

    The parameters hold what plays at every moment. A switch, a restore, a preset load and the randomizer
    store their values into them at once, on the thread that asks, and tell no one; the engine, a save and
    the wrappers' change filters see them straight away. The host and the editor are told afterwards: on
    the message thread, each parameter with the value it holds then, and by a restore on its own thread as
    soon as everything is stored. A parameter the host has written since is not told again, and a value
    the host was told that comes back from it after something else was stored or written (as VST3 hosts
    send back what they are told) undoes nothing. One thread tells a parameter at a time, and no telling
    waits for another thread's: a parameter being told elsewhere is left to that thread, which tells it
    once more when done with it.

    Everything that changes the slots runs under one lock, which only ever covers storing values: nothing
    is told or called out while it is held. Threads that may wait take it; a thread inside a parameter
    notification (the audio thread among them) never waits: it leaves what it heard, in the order heard,
    for whoever holds the lock, which carries it out before letting go. A write of the host's counts from
    the moment this class hears of it: a change stored between the parameter taking the host's value and
    that moment came first.

    The processor's parameters come in the order of the parameter table. */
class SplitTestingSlots : private juce::AudioProcessorParameter::Listener,
                          private juce::AudioProcessorListener
{
public:
    static constexpr int numSound = Parameters::numSound;
    static constexpr int numParameters = Parameters::count;

    /** What the processor shares with the editor, kept up to date here. */
    struct SharedFlags
    {
        std::atomic<bool>& isAActive;
        std::atomic<bool>& needsRepaint;
        std::atomic<int>& currentMode;
    };

    /** Listens to the processor's parameters from here on; tells what it stores every 20 ms. */
    SplitTestingSlots (juce::AudioProcessor& processor, SharedFlags flags);
    ~SplitTestingSlots() override;

    /** A slot's record. The record of the slot that is not live holds its sound; the live slot's is what it
        was when that slot was last left. Changed by switches and restores, so read it where none runs. */
    const PresetParams& record (bool ofA) const noexcept  { return records[(size_t) (ofA ? slotA : slotB)]; }

    // Changes of many parameters at once, from any thread but the audio thread, never inside a parameter
    // notification. They wait for one another (a few microseconds), never for a notification.

    /** Stores values (from 0 to 1) into sound parameters or "bypassAll", by their index. */
    void store (const std::vector<std::pair<int, float>>& normalisedValues);

    /** Stores a record into the sound parameters. */
    void store (const PresetParams& sound);

    /** What a state restores: the parameters it holds, in their own units, and the record of the slot that
        is not live in it. The live slot is the one its "a" names, else the one its "b" names, else the slot
        live now. Parameters it leaves out keep their values. */
    struct Restored
    {
        std::array<std::optional<float>, numParameters> values;
        PresetParams waiting;
    };

    /** Stores a state, then tells the host and the editor on this thread what it stored, but for a value
        it leaves as it is while a notification of that parameter is under way. */
    void restore (const Restored& state);

    /** What a save holds: every parameter in its own units ("a" and "b" naming the live slot), and the
        record of the slot that is not live. */
    struct Saved
    {
        std::array<float, numParameters> values;
        PresetParams waiting;
        bool aIsLive;
    };

    Saved save();

    /** The live slot's sound, as it plays. */
    PresetParams liveSound();

    /** Tells the host and the editor of every parameter stored since they last heard of it, each with the
        value it holds now. Does nothing off the message thread, or while a notification of the parameters
        is under way on any thread; what is not told now is told next time. */
    void tell();

    /** Odd while a change of many parameters is being stored into them. */
    std::uint32_t storeCount() const noexcept  { return stores.load(); }

    /** The audio thread starts a block. A host sends a value it was told back with one of the next two
        blocks at most; a value the host writes after that is its own, even one it was told before. */
    void blockStarts() noexcept  { blocks.fetch_add (1, std::memory_order_relaxed); }

    /** How much of a backlog a thread inside a parameter notification (the audio thread among them) takes
        on at most: the writes it carries out, a switch counting as many as the parameters it stores. What
        is left waits for the next holder of the lock, the message thread's next telling at the latest. */
    static constexpr int writesPerNotification = 256;

    /** How many writes heard wait to be carried out. */
    std::size_t writesWaiting() const noexcept  { return heard.count(); }

    /** Called with the lock held, right before the holder deals with what was left for it and lets go.
        For tests that hold a thread at that point; empty otherwise. Set it before any thread runs. */
    std::function<void()> whileHeld;

private:
    enum Slot { slotA = 0, slotB = 1 };

    // Every write of a parameter, every gesture, and (this being the processor's first listener, so called
    // last) the end of each notification.
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int index, bool starting) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    bool anyNotificationUnderWay() const noexcept;

    // The lock. leave() carries out what was left meanwhile, in the order heard, as far as its budget
    // goes (a write counts one, a switch as many as the parameters it stores), then lets go; false from
    // takeWritesHeard() when the budget ran out first. shareHere() is this thread's budget: everything,
    // or writesPerNotification inside a parameter notification.
    static constexpr int everything = std::numeric_limits<int>::max();
    static int shareHere() noexcept;
    int enter() noexcept; // takes the lock and carries out what waits; returns what is left of the share
    void leave (int budget) noexcept;
    bool takeWritesHeard (int& budget) noexcept;

    template <typename Store>
    void storeAtOnce (Store&& store);

    // With the lock held.
    int hear (const HeardWrites::Write& write) noexcept;
    void switchTo (Slot slot) noexcept;
    void storeRecord (const PresetParams& record) noexcept;
    void storeQuietly (int index, float normalised) noexcept;
    void nameLiveSlot() noexcept;
    void takeNotice (int index) noexcept;
    bool isHandedBack (int index, float value) const noexcept;

    /** Tells what is left to tell, on this thread, waiting for no other thread. Off a restore, nothing is
        told while a notification is under way on any thread: what is left waits for the next telling. */
    void tellWhatIsLeft (bool restoring);

    float normalised (int index, float plainValue) const noexcept;
    float plain (int index) const noexcept;

    /** The value of "a" or "b" that names the live slot, and the slot a value of either chooses. */
    static float switchValueFor (int index, Slot live) noexcept;
    static Slot slotChosenBy (int index, bool on) noexcept;

    juce::AudioProcessor& processor;
    SharedFlags flags;
    std::array<juce::RangedAudioParameter*, numParameters> params {};

    std::mutex lock;

    // With the lock held: the slots, and each parameter's value as far as they know (from 0 to 1).
    std::array<PresetParams, 2> records { SoundFields::defaults(), SoundFields::defaults() };
    Slot liveSlot = slotA;
    std::array<float, numParameters> known {};

    // Writes heard by threads that could not take the lock, in order.
    HeardWrites heard;
    static_assert (numParameters <= HeardWrites::maxIndices);
    std::array<std::atomic<bool>, numParameters> inGesture {};

    std::atomic<std::uint32_t> stores { 0 };

    // The telling: parameters stored since they were last told or written, the value the host was last
    // told of each (by a telling, or by an editor's edit; none once the host writes one of its own) with
    // the block count then, the parameters being told on some thread, and the notifications of each
    // parameter under way on any thread.
    std::array<std::atomic<bool>, numParameters> untold {};
    std::array<std::atomic<float>, numParameters> told {};
    std::array<std::atomic<std::uint32_t>, numParameters> toldAtBlock {};
    std::atomic<bool> anyUntold { false };
    std::atomic<std::uint32_t> blocks { 0 };
    std::array<std::atomic<bool>, numParameters> beingTold {}, tellOnceMore {};
    std::atomic<bool> tellAgain { false };
    std::array<std::atomic<int>, numParameters> notifying {};

    MessageThreadPoll poll; // the last member: stopped before anything it calls goes

    JUCE_DECLARE_NON_COPYABLE (SplitTestingSlots)
};
