#include "SplitTestingSlots.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr float nothingTold = std::numeric_limits<float>::quiet_NaN();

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
void SplitTestingSlots::parameterValueChanged (int index, float value)
{
    ++notificationsUnderWay;

    if (! juce::isPositiveAndBelow (index, numParameters)
        || (index == tellingIndex.load() && value == tellingValue.load()))
        return; // not one of ours, or our own telling

    // JUCE holds this parameter's lock here, so nothing waits: what was heard is left for whoever holds
    // the section, this thread if nobody does. Of "a" and "b", the last one written counts.
    writtenValues[(size_t) index].store (value);

    if (index == aIndex || index == bIndex)
        lastSwitchWritten.store (index);

    writtenMask.fetch_or (std::uint64_t (1) << index);

    if (tryEnter())
        leave();
}

void SplitTestingSlots::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // The end of a notification counted in parameterValueChanged (never below none, should anyone tell
    // the processor's listeners alone).
    for (auto n = notificationsUnderWay.load(); n > 0 && ! notificationsUnderWay.compare_exchange_weak (n, n - 1);)
    {
    }
}

//==============================================================================
bool SplitTestingSlots::tryEnter() noexcept
{
    auto expected = false;
    return inSection.compare_exchange_strong (expected, true);
}

void SplitTestingSlots::enter() noexcept
{
    // Whoever holds the section only stores values, so it is out within microseconds unless preempted.
    while (! tryEnter())
        std::this_thread::yield();
}

void SplitTestingSlots::leave() noexcept
{
    for (;;)
    {
        takeWritesHeard();
        inSection.store (false);

        // Whatever was heard after the last look was left for this thread, unless another has entered
        // since and will take it.
        if (writtenMask.load() == 0 || ! tryEnter())
            return;
    }
}

void SplitTestingSlots::takeWritesHeard() noexcept
{
    const auto mask = writtenMask.exchange (0);
    const auto isSet = [mask] (int index) { return ((mask >> index) & 1) != 0; };

    for (int index = 0; index < numParameters; ++index)
        if (isSet (index) && index != aIndex && index != bIndex)
            hearWrite (index, writtenValues[(size_t) index].load());

    if (isSet (aIndex) || isSet (bIndex))
    {
        const auto index = lastSwitchWritten.load();
        hearSwitch (index, writtenValues[(size_t) index].load());
    }
}

void SplitTestingSlots::hearWrite (int index, float value) noexcept
{
    const auto i = (size_t) index;
    auto& param = *params[i];

    // A value the host was told, sent back after another was stored: what plays stays.
    if (isEcho (i, value))
    {
        param.setValue (known[i]);
        return;
    }

    // The host has this value now. A change stored between the parameter taking it and this moment came
    // first, so the write goes on top of it.
    told[i].store (nothingTold);
    untold[i].store (false);

    if (! holds (param, value))
        param.setValue (value);

    known[i] = param.getValue();

    if (index == Parameters::mode)
        flags.currentMode = (int) plain (index);
}

void SplitTestingSlots::hearSwitch (int index, float value) noexcept
{
    const auto i = (size_t) index;

    if (isEcho (i, value))
    {
        nameLiveSlot();
        return;
    }

    told[i].store (nothingTold);
    untold[i].store (false);

    // "a" and "b" are one switch between two slots: either one on, or the other one off, chooses a slot.
    // Choosing the live slot again changes nothing.
    const auto on = params[i]->convertFrom0to1 (value) != 0.0f;
    const auto slot = (index == aIndex) == on ? slotA : slotB;

    if (slot != liveSlot)
        switchTo (slot);

    nameLiveSlot();
}

bool SplitTestingSlots::isEcho (size_t i, float value) const noexcept
{
    return untold[i].load() && value == told[i].load()
        && blocks.load (std::memory_order_relaxed) - toldAtBlock[i].load() <= 1;
}

void SplitTestingSlots::switchTo (int slot) noexcept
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
    {
        const auto on = (index == aIndex) == (liveSlot == slotA);

        if ((plain (index) != 0.0f) != on)
            storeQuietly (index, on ? 1.0f : 0.0f);
    }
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
    const auto i = (size_t) index;
    params[i]->setValue (value);
    known[i] = params[i]->getValue();
    untold[i].store (true);
    anyUntold.store (true);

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
    enter();
    stores.fetch_add (1);
    store();
    stores.fetch_add (1);
    leave();
}

void SplitTestingSlots::storeSound (const PresetParams& sound)
{
    storeAtOnce ([&] { storeRecord (sound); });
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

void SplitTestingSlots::restore (const Restored& state)
{
    storeAtOnce ([&]
    {
        const auto& a = state.values[(size_t) aIndex];
        const auto& b = state.values[(size_t) bIndex];
        const auto aIsLive = a.has_value() ? *a != 0.0f : b.has_value() ? *b == 0.0f : liveSlot == slotA;

        // No switch runs while the values go in, so the outcome does not depend on their order. Every one
        // restored is told, as the host expects after a restore.
        for (int i = 0; i < numParameters; ++i)
            if (const auto& value = state.values[(size_t) i]; value.has_value() && i != aIndex && i != bIndex)
                storeQuietly (i, normalised (i, *value));

        liveSlot = aIsLive ? slotA : slotB;
        records[(size_t) (aIsLive ? slotB : slotA)] = state.waiting;
        storeQuietly (aIndex, aIsLive ? 1.0f : 0.0f);
        storeQuietly (bIndex, aIsLive ? 0.0f : 1.0f);
        flags.isAActive = aIsLive;
        flags.needsRepaint = true;

        // A host reads every parameter back after a restore, so nothing told before it comes back after.
        for (auto& value : told)
            value.store (nothingTold);
    });
}

SplitTestingSlots::Saved SplitTestingSlots::save()
{
    Saved saved {};
    enter();

    for (int i = 0; i < numParameters; ++i)
        saved.values[(size_t) i] = plain (i);

    saved.aIsLive = liveSlot == slotA;
    saved.values[(size_t) aIndex] = saved.aIsLive ? 1.0f : 0.0f;
    saved.values[(size_t) bIndex] = saved.aIsLive ? 0.0f : 1.0f;
    saved.waiting = records[(size_t) (1 - liveSlot)];

    leave();
    return saved;
}

PresetParams SplitTestingSlots::liveSound()
{
    PresetParams sound {};
    enter();

    int i = 0;
    SoundFields::forEach ([this, &i] (const char*, auto& field) { SoundFields::fromFloat (field, plain (i++)); }, sound);

    leave();
    return sound;
}

//==============================================================================
void SplitTestingSlots::tell()
{
    // Only the message thread tells in a way every wrapper passes on. Never inside a notification: a host
    // may save there, and what it saves is made already. Nor while another thread's notification is under
    // way: JUCE's LV2 wrapper drops whatever it is told meanwhile. What is not told now is told next time.
    if (! juce::MessageManager::existsAndIsCurrentThread() || notificationsUnderWay.load() > 0
        || telling.load() || ! anyUntold.exchange (false))
        return;

    telling = true;
    std::array<std::optional<float>, numParameters> toTell;

    enter();

    for (size_t i = 0; i < toTell.size(); ++i)
    {
        if (untold[i].exchange (false))
        {
            toTell[i] = params[i]->getValue();
            told[i].store (*toTell[i]);
            toldAtBlock[i].store (blocks.load (std::memory_order_relaxed));
        }
    }

    leave();

    for (size_t i = 0; i < toTell.size(); ++i)
    {
        if (! toTell[i].has_value())
            continue;

        // Written since: by the host, which then has a value of its own, or by another change, which is
        // told next time.
        if (params[i]->getValue() != *toTell[i] || told[i].load() != *toTell[i])
            continue;

        // Another thread's notification under way: this one waits for the next telling.
        if (notificationsUnderWay.load() > 0)
        {
            told[i].store (nothingTold);
            untold[i].store (true);
            anyUntold.store (true);
            continue;
        }

        tellingValue = *toTell[i];
        tellingIndex = (int) i;
        params[i]->sendValueChangedMessageToListeners (*toTell[i]);
        tellingIndex = -1;
    }

    telling = false;
}

void SplitTestingSlots::hostHasReadEverything()
{
    tell();
    enter();

    for (auto& flag : untold)
        flag.store (false);

    anyUntold.store (false);
    leave();
}
