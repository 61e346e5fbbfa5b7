#include "SplitTestingSlots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float nothingTold = std::numeric_limits<float>::quiet_NaN();
constexpr int aIndex = Parameters::a, bIndex = Parameters::b;

/** What this thread is telling right now, so that the notification of its own telling is not taken for a
    write, and a telling asked for inside it is left to it. */
struct TellingHere
{
    const void* slots = nullptr;
    int index = -1;
    float value = 0.0f;
};

thread_local TellingHere tellingHere;

/** How many parameter notifications this thread is inside, each holding JUCE's lock of its parameter. */
thread_local int notificationsHere = 0;

/** Whether a parameter plays the value written, up to the rounding of its own range. */
bool holds (const juce::RangedAudioParameter& param, float value) noexcept
{
    const auto now = param.getValue();
    return now == value || param.convertFrom0to1 (now) == param.convertFrom0to1 (value);
}
} // namespace

SplitTestingSlots::SplitTestingSlots (juce::AudioProcessor& p, SharedFlags sharedFlags)
    : processor (p),
      flags (sharedFlags),
      poll (20, [this] { tell(); })
{
    const auto& all = processor.getParameters();
    jassert (all.size() == numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        params[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        jassert (params[(size_t) i]->paramID == Parameters::idOf (i));
        known[(size_t) i] = params[(size_t) i]->getValue();
        told[(size_t) i] = nothingTold;
    }

    for (auto* param : params)
        param->addListener (this);

    processor.addListener (this);
}

SplitTestingSlots::~SplitTestingSlots()
{
    // A telling under way on the message thread finishes first.
    poll.stop();

    processor.removeListener (this);

    for (auto* param : params)
        param->removeListener (this);
}

//==============================================================================
// Which of "a" and "b" is on names the live slot: "a" on and "b" off while A is live. A write of either
// chooses a slot: on chooses its own, off the other one.
float SplitTestingSlots::switchValueFor (int index, Slot live) noexcept
{
    return (index == aIndex) == (live == slotA) ? 1.0f : 0.0f;
}

SplitTestingSlots::Slot SplitTestingSlots::slotChosenBy (int index, bool on) noexcept
{
    return (index == aIndex) == on ? slotA : slotB;
}

//==============================================================================
void SplitTestingSlots::parameterValueChanged (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    ++notifying[(size_t) index];
    ++notificationsHere;

    if (tellingHere.slots == this && tellingHere.index == index && tellingHere.value == value)
        return; // our own telling

    // JUCE holds this parameter's lock here, so nothing waits: the write is left for whoever holds the
    // slots' lock, which is this thread if nobody does.
    heard.add (index, value, inGesture[(size_t) index].load());

    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (lock.try_lock())
        leave (shareHere());
}

void SplitTestingSlots::parameterGestureChanged (int index, bool starting)
{
    if (juce::isPositiveAndBelow (index, numParameters))
        inGesture[(size_t) index] = starting;
}

void SplitTestingSlots::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // The end of a notification counted in parameterValueChanged (never below none, should anyone tell
    // the processor's listeners alone).
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    notificationsHere = std::max (0, notificationsHere - 1);
    auto& count = notifying[(size_t) index];

    for (auto n = count.load(); n > 0 && ! count.compare_exchange_weak (n, n - 1);)
    {
    }
}

int SplitTestingSlots::shareHere() noexcept
{
    // Inside a notification this thread holds JUCE's lock of that parameter, which another thread (the
    // audio thread among them) may be waiting for.
    return notificationsHere > 0 ? writesPerNotification : everything;
}

bool SplitTestingSlots::anyNotificationUnderWay() const noexcept
{
    for (const auto& count : notifying)
        if (count.load() > 0)
            return true;

    return false;
}

//==============================================================================
int SplitTestingSlots::enter() noexcept
{
    // What was heard before this thread asked comes before what it does here, as far as its share goes: a
    // notification may have left part of a backlog behind.
    lock.lock();
    auto budget = shareHere();
    takeWritesHeard (budget);
    return budget;
}

void SplitTestingSlots::leave (int budget) noexcept
{
    if (whileHeld != nullptr)
        whileHeld();

    for (;;)
    {
        const auto caughtUp = takeWritesHeard (budget);
        lock.unlock();

        // What waits beyond the budget is left for the next holder: the next notification on any thread,
        // a change of many parameters, or the message thread's next telling.
        if (! caughtUp)
            return;

        // A write queued after the last look was left for this thread, unless another has taken the lock
        // since and will deal with it.
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (! heard.hasWaiting() || ! lock.try_lock())
            return;
    }
}

bool SplitTestingSlots::takeWritesHeard (int& budget) noexcept
{
    // What was waiting when the look began: writes added meanwhile wait for the next look, so that a
    // thread writing without pause cannot keep the holder here.
    HeardWrites::Write write;

    for (auto waiting = heard.count(); waiting > 0; --waiting)
    {
        if (budget <= 0)
            return false;

        if (! heard.take (write))
            break;

        budget -= hear (write);
    }

    return true;
}

int SplitTestingSlots::hear (const HeardWrites::Write& write) noexcept
{
    const auto index = write.index;
    const auto i = (size_t) index;
    const auto isSwitch = index == aIndex || index == bIndex;

    // A later write of the same parameter, heard already, is what the parameter holds: this one must not
    // be stored over it, and only counts for a switch heard between the two.
    const auto last = ! heard.heardAgain (index);

    // A value the host was told, handed back after something else was stored or written: what plays stays,
    // and the host is told it again. An editor's edit is the user's own, never one handed back.
    if (! write.edit && isHandedBack (index, write.value))
    {
        if (last)
        {
            stores.fetch_add (1);
            storeQuietly (index, isSwitch ? switchValueFor (index, liveSlot) : known[i]);
            stores.fetch_add (1);
        }

        return 1;
    }

    // The host has this value now: an editor's edit told it, or the host wrote it, and then what it sends
    // later is its own.
    untold[i] = false;
    told[i] = write.edit ? write.value : nothingTold;
    toldAtBlock[i] = blocks.load (std::memory_order_relaxed);

    if (isSwitch)
    {
        const auto slot = slotChosenBy (index, params[i]->convertFrom0to1 (write.value) != 0.0f);
        const auto switches = slot != liveSlot;

        if (switches)
            switchTo (slot);

        // "a" and "b" name the live slot once neither has a later write to be heard.
        if (last && ! heard.heardAgain (index == aIndex ? bIndex : aIndex))
        {
            stores.fetch_add (1);
            nameLiveSlot();
            stores.fetch_add (1);
        }

        return switches ? numSound : 1;
    }

    if (! last)
    {
        known[i] = write.value;
        return 1;
    }

    // A write heard after a switch that was carried out just now goes on top of the switch.
    if (auto& param = *params[i]; ! holds (param, write.value))
    {
        stores.fetch_add (1);
        param.setValue (write.value);
        stores.fetch_add (1);
    }

    takeNotice (index);
    return 1;
}

bool SplitTestingSlots::isHandedBack (int index, float value) const noexcept
{
    const auto i = (size_t) index;
    return value == told[i].load() && value != known[i]
        && blocks.load (std::memory_order_relaxed) - toldAtBlock[i].load() <= 1;
}

void SplitTestingSlots::switchTo (Slot slot) noexcept
{
    stores.fetch_add (1);

    // The sound playing is the record of the slot left; the chosen slot's record plays.
    auto& left = records[(size_t) liveSlot];
    size_t i = 0;
    SoundFields::forEach ([this, &i] (const char*, auto& field)
    {
        SoundFields::fromFloat (field, params[i]->convertFrom0to1 (known[i]));
        ++i;
    }, left);

    storeRecord (records[(size_t) slot]);
    liveSlot = slot;
    flags.isAActive = slot == slotA;
    flags.needsRepaint = true;

    stores.fetch_add (1);
}

void SplitTestingSlots::nameLiveSlot() noexcept
{
    for (const auto index : { aIndex, bIndex })
        if (const auto value = switchValueFor (index, liveSlot); (plain (index) != 0.0f) != (value != 0.0f))
            storeQuietly (index, value);
}

void SplitTestingSlots::storeRecord (const PresetParams& record) noexcept
{
    int i = 0;
    SoundFields::forEach ([this, &i] (const char*, const auto& field)
    {
        // A value that cannot be stored leaves the parameter as it is.
        if (const auto value = SoundFields::toFloat (field); std::isfinite (value))
            storeQuietly (i, normalised (i, value));

        ++i;
    }, record);
}

void SplitTestingSlots::storeQuietly (int index, float value) noexcept
{
    params[(size_t) index]->setValue (value);
    takeNotice (index);
    untold[(size_t) index] = true;
    anyUntold = true;
}

void SplitTestingSlots::takeNotice (int index) noexcept
{
    known[(size_t) index] = params[(size_t) index]->getValue();

    if (index == Parameters::mode)
    {
        flags.currentMode = (int) plain (index);
        flags.needsRepaint = true;
    }
}

float SplitTestingSlots::normalised (int index, float plainValue) const noexcept
{
    return juce::jlimit (0.0f, 1.0f, params[(size_t) index]->convertTo0to1 (plainValue));
}

float SplitTestingSlots::plain (int index) const noexcept
{
    auto& param = *params[(size_t) index];
    return param.convertFrom0to1 (param.getValue());
}

//==============================================================================
template <typename Store>
void SplitTestingSlots::storeAtOnce (Store&& store)
{
    auto budget = enter();
    stores.fetch_add (1);
    store();
    stores.fetch_add (1);
    leave (budget);
}

void SplitTestingSlots::store (const std::vector<std::pair<int, float>>& normalisedValues)
{
    storeAtOnce ([&]
    {
        for (const auto& [index, value] : normalisedValues)
            if ((juce::isPositiveAndBelow (index, numSound) || index == Parameters::bypassAll) && std::isfinite (value))
                storeQuietly (index, juce::jlimit (0.0f, 1.0f, value));
    });
}

void SplitTestingSlots::store (const PresetParams& sound)
{
    storeAtOnce ([&] { storeRecord (sound); });
}

void SplitTestingSlots::restore (const Restored& state)
{
    storeAtOnce ([&]
    {
        const auto& a = state.values[(size_t) aIndex];
        const auto& b = state.values[(size_t) bIndex];
        const auto live = a.has_value() ? slotChosenBy (aIndex, *a != 0.0f)
                        : b.has_value() ? slotChosenBy (bIndex, *b != 0.0f)
                                        : liveSlot;

        // No switch runs while the values go in, so the outcome does not depend on their order. What the
        // state changes is told, as JUCE's own restore tells it. What it leaves as it is is told as well, so
        // that a host whose view strayed from the parameter (a raw value its wrapper rounded) reads back
        // what was stored; but not while a notification of that parameter is under way, perhaps on another
        // thread, where a host's listener may wait for the very lock the restoring host holds.
        const auto storeRestored = [this] (int i, float value)
        {
            if (params[(size_t) i]->getValue() != value || notifying[(size_t) i].load() == 0)
                storeQuietly (i, value);
        };

        for (int i = 0; i < numParameters; ++i)
            if (const auto& value = state.values[(size_t) i]; value.has_value() && i != aIndex && i != bIndex)
                storeRestored (i, normalised (i, *value));

        liveSlot = live;
        records[(size_t) (live == slotA ? slotB : slotA)] = state.waiting;
        storeRestored (aIndex, switchValueFor (aIndex, live));
        storeRestored (bIndex, switchValueFor (bIndex, live));
        flags.isAActive = live == slotA;
        flags.needsRepaint = true;

        // Nothing told before the restore is handed back after it.
        for (auto& value : told)
            value = nothingTold;
    });

    // Told here, on the restoring thread, whatever runs elsewhere and without waiting for it: JUCE's
    // wrappers restore where no block runs, and hand on what they hear meanwhile as their format has it
    // (the VST3 one reads every value back itself and passes the editor what it is told; the LV2 one gives
    // the host what it is told with the next block). Told later, JUCE's VST3 host would queue it and hand
    // it back after the host's next writes.
    tellWhatIsLeft (true);
}

SplitTestingSlots::Saved SplitTestingSlots::save()
{
    Saved saved {};
    auto budget = enter();

    for (int i = 0; i < numParameters; ++i)
        saved.values[(size_t) i] = plain (i);

    saved.aIsLive = liveSlot == slotA;
    saved.values[(size_t) aIndex] = switchValueFor (aIndex, liveSlot);
    saved.values[(size_t) bIndex] = switchValueFor (bIndex, liveSlot);
    saved.waiting = records[(size_t) (liveSlot == slotA ? slotB : slotA)];

    leave (budget);
    return saved;
}

PresetParams SplitTestingSlots::liveSound()
{
    PresetParams sound {};
    auto budget = enter();

    int i = 0;
    SoundFields::forEach ([this, &i] (const char*, auto& field) { SoundFields::fromFloat (field, plain (i++)); }, sound);

    leave (budget);
    return sound;
}

//==============================================================================
void SplitTestingSlots::tell()
{
    // Only the message thread tells in a way every wrapper passes on. Never inside a notification: a host
    // may save there, and what it saves is made already. Nor while another thread's notification is under
    // way: JUCE's LV2 wrapper drops whatever it is told meanwhile. What is not told now is told next time.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Writes that a notification left beyond its share are carried out here at the latest, unless another
    // thread holds the lock and carries them out itself.
    if (heard.hasWaiting() && lock.try_lock())
        leave (shareHere());

    if (! anyNotificationUnderWay())
        tellWhatIsLeft (false);
}

void SplitTestingSlots::tellWhatIsLeft (bool restoring)
{
    // Inside a notification of this thread's own telling (a host that restores or stores from there): that
    // telling goes round once more.
    if (tellingHere.slots == this)
    {
        tellAgain = true;
        return;
    }

    do
    {
        tellAgain = false;

        if (! anyUntold.exchange (false))
            continue;

        std::array<std::optional<float>, numParameters> toTell;
        auto budget = enter();

        for (size_t i = 0; i < toTell.size(); ++i)
        {
            // As far as the slots know: a write the parameter has taken and this class has not heard of
            // yet is the host's own, and counts from the moment it is heard.
            if (untold[i].exchange (false))
            {
                toTell[i] = known[i];
                told[i] = *toTell[i];
                toldAtBlock[i] = blocks.load (std::memory_order_relaxed);
            }
        }

        leave (budget);

        for (size_t i = 0; i < toTell.size(); ++i)
        {
            if (! toTell[i].has_value())
                continue;

            const auto value = *toTell[i];

            // Written since: by the host, which then has a value of its own, or by another change, which is
            // told next time.
            if (params[i]->getValue() != value || told[i].load() != value)
                continue;

            // Another thread's notification under way: the message thread waits for the next telling.
            const auto waitForNotifications = ! restoring && anyNotificationUnderWay();

            // Or the parameter is being told on another thread, perhaps stuck there in a host's listener:
            // that thread tells it once more when done with it (if done already, the next telling does).
            const auto toldElsewhere = ! waitForNotifications && beingTold[i].exchange (true);

            if (waitForNotifications || toldElsewhere)
            {
                told[i] = nothingTold;
                untold[i] = true;
                anyUntold = true;

                if (toldElsewhere)
                    tellOnceMore[i] = true;

                continue;
            }

            if (params[i]->getValue() == value)
            {
                tellingHere = { this, (int) i, value };
                params[i]->sendValueChangedMessageToListeners (value);
                tellingHere = {};
            }

            beingTold[i] = false;

            if (tellOnceMore[i].exchange (false))
                tellAgain = true;
        }
    }
    while (tellAgain.load());
}
