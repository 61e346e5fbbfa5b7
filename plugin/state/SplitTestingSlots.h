#pragma once

#include <JuceHeader.h>

#include "MessageThreadPoll.h"
#include "PresetParams.h"

#include <array>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

/** The two split-testing slots, and the telling of what was stored into the parameters.

    The parameters hold what plays at every moment. A switch, a restore, a preset load and the randomizer
    store their values into them at once, on the thread that asks, and tell no one; the engine, a save and
    the wrappers' change filters see them straight away. The host and the editor are told afterwards, on
    the message thread, each parameter with the value it holds then. A parameter the host has written since
    is not told again, and a value told that the host sends back after something else was stored (as every
    VST3 host does) undoes nothing.

    Changes of many parameters take the slots as a whole, one at a time, in a short section that only stores
    values: nothing is told or called out while it is held. A thread that may not wait (the audio thread, or
    any thread inside a parameter notification) leaves what it heard for the thread in the section, which
    deals with it before it leaves. A write of the host's counts from the moment this class hears of it: a
    change stored between the parameter taking the host's value and that moment came first.

    The processor's parameters come in the order of the parameter table. */
class SplitTestingSlots : private juce::AudioProcessorParameter::Listener,
                          private juce::AudioProcessorListener
{
public:
    static constexpr int numSound = Parameters::numSound;
    static constexpr int aIndex = Parameters::a, bIndex = Parameters::b;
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
    const PresetParams& record (bool ofA) const noexcept  { return records[ofA ? 0 : 1]; }

    // Changes of many parameters at once, from any thread but the audio thread. They wait for one another
    // (a few microseconds), never for a notification.

    /** Stores a record into the live slot's sound parameters. */
    void storeSound (const PresetParams& sound);

    /** Stores values (from 0 to 1) into sound parameters or "bypassAll", by their index. */
    void store (const std::vector<std::pair<int, float>>& normalisedValues);

    /** What a state restores: the parameters it holds, in their own units, and the record of the slot that
        is not live in it. The live slot is "a" when the state has it, else the opposite of "b", else the
        slot live now. Parameters it leaves out keep their values. */
    struct Restored
    {
        std::array<std::optional<float>, numParameters> values;
        PresetParams waiting;
    };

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
        value it holds now. Does nothing off the message thread, inside a telling, or while a notification
        of the parameters is under way on any thread; what is not told is told next time. */
    void tell();

    /** The host has just read every parameter back, as JUCE's VST3 wrapper has it do in a restore: what is
        left to tell goes to the editor now if this is the message thread (the wrapper keeps it from the
        host meanwhile), and to no one otherwise. */
    void hostHasReadEverything();

    /** Odd while a change of many parameters is being stored into them. */
    std::uint32_t storeCount() const noexcept  { return stores.load(); }

    /** The audio thread starts a block. A host sends a value it was told back with one of the next two
        blocks at most; a value the host writes after that is its own, even one it was told before. */
    void blockStarts() noexcept  { blocks.fetch_add (1, std::memory_order_relaxed); }

private:
    static constexpr int slotA = 0, slotB = 1;

    // Every write of a parameter, and (this being the processor's first listener, so called last) the
    // end of its notification.
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // The section.
    bool tryEnter() noexcept;
    void enter() noexcept;
    void leave() noexcept;

    /** Runs store in the section, with the store count odd meanwhile. */
    template <typename Store>
    void storeAtOnce (Store&& store);

    // In the section.
    void takeWritesHeard() noexcept;
    void hearWrite (int index, float value) noexcept;
    void hearSwitch (int index, float value) noexcept;
    void switchTo (int slot) noexcept;
    void nameLiveSlot() noexcept;
    void storeRecord (const PresetParams& record) noexcept;
    void storeQuietly (int index, float normalised) noexcept;
    float normalised (int index, float plainValue) const noexcept;
    float plain (int index) const noexcept;

    juce::AudioProcessor& processor;
    SharedFlags flags;
    std::array<juce::RangedAudioParameter*, numParameters> params {};

    // In the section: the slots, and each parameter's value as far as they know (from 0 to 1): the last
    // value stored or heard.
    std::array<PresetParams, 2> records { SoundFields::defaults(), SoundFields::defaults() };
    int liveSlot = slotA;
    std::array<float, numParameters> known {};

    std::atomic<bool> inSection { false };
    std::atomic<std::uint32_t> stores { 0 };

    // Writes heard, for whoever holds the section next: a value per parameter, which of "a" and "b" was
    // written last, and a bit per parameter written.
    std::array<std::atomic<float>, numParameters> writtenValues {};
    std::atomic<int> lastSwitchWritten { aIndex };
    std::atomic<std::uint64_t> writtenMask { 0 };

    // What the host has been told: parameters stored since they were last told or written by the host, and
    // the value last told (NaN once the host has written one of its own) with the block count then.
    std::array<std::atomic<bool>, numParameters> untold {};
    std::array<std::atomic<float>, numParameters> told {};
    std::array<std::atomic<std::uint32_t>, numParameters> toldAtBlock {};
    std::atomic<bool> anyUntold { false };
    std::atomic<std::uint32_t> blocks { 0 };

    /** A write of the value last told, soon enough after the telling to be the host sending it back, of a
        parameter stored since. */
    bool isEcho (size_t index, float value) const noexcept;

    // The telling under way on the message thread, and the notifications of the parameters under way on
    // any thread.
    std::atomic<int> tellingIndex { -1 };
    std::atomic<float> tellingValue { 0.0f };
    std::atomic<bool> telling { false };
    std::atomic<int> notificationsUnderWay { 0 };

    MessageThreadPoll poll; // the last member: stopped before anything it calls goes

    JUCE_DECLARE_NON_COPYABLE (SplitTestingSlots)
};
