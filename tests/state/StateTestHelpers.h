#pragma once

#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <variant>

namespace tavrel::test::state
{
using Record = OstinelAudioProcessor::PresetParams;

/** One field of a slot record with the parameter it mirrors; written out here on its own so the tests do
    not reuse the plug-in's list. */
struct Field
{
    const char* id;
    std::variant<float Record::*, int Record::*, bool Record::*> member;
};

inline const std::array<Field, 31>& recordFields()
{
    static const std::array<Field, 31> fields { {
        { "tape", &Record::tape },
        { "diffAmt", &Record::diffAmt },
        { "diffSize", &Record::diffSize },
        { "duck", &Record::duck },
        { "duckAttack", &Record::duckAttack },
        { "duckRelease", &Record::duckRelease },
        { "feedback", &Record::feedback },
        { "modAmt", &Record::modAmt },
        { "modRate", &Record::modRate },
        { "timeMs", &Record::timeMs },
        { "dry", &Record::dry },
        { "wet", &Record::wet },
        { "distortion", &Record::distortion },
        { "lowCut", &Record::lowCut },
        { "highCut", &Record::highCut },
        { "spread", &Record::spread },
        { "echoOffset", &Record::echoOffset },
        { "timeNrm", &Record::timeNrm },
        { "timeTrip", &Record::timeTrip },
        { "timeDot", &Record::timeDot },
        { "mode", &Record::mode },
        { "distFunction", &Record::distFunction },
        { "diffQuality", &Record::diffQuality },
        { "fdbFil", &Record::fdbFil },
        { "postDist", &Record::postDist },
        { "ms", &Record::ms },
        { "nrm", &Record::nrm },
        { "trip", &Record::trip },
        { "dot", &Record::dot },
        { "pipo", &Record::pipo },
        { "mono", &Record::mono },
    } };
    return fields;
}

/** A record field as a float (bools as 0 or 1). */
inline float fieldValue (const Record& r, const Field& f)
{
    return std::visit ([&r] (auto member) { return (float) (r.*member); }, f.member);
}

inline void setFieldValue (Record& r, const Field& f, float v)
{
    std::visit ([&r, v] (auto member)
    {
        using T = std::remove_reference_t<decltype (r.*member)>;
        if constexpr (std::is_same_v<T, bool>)
            r.*member = v != 0.0f;
        else
            r.*member = (T) v;
    }, f.member);
}

/** The parameter defaults, as a fresh processor fills both slots. */
inline Record defaultRecord()
{
    Record r {};
    r.duckAttack = r.duckRelease = r.feedback = 0.5f;
    r.timeMs = r.dry = r.wet = 1.0f;
    r.lowCut = 20.0f;
    r.highCut = 20000.0f;
    r.mode = r.distFunction = 1;
    r.diffQuality = 8;
    r.ms = true;
    return r;
}

/** A record whose every field differs from the defaults, with values each parameter can hold exactly
    (so a value set and read back compares equal). */
inline Record distinctRecord (int variant = 0)
{
    Record r {};
    const auto k = (float) variant;
    r.tape = 0.125f + 0.01f * k;
    r.diffAmt = 0.25f + 0.01f * k;
    r.diffSize = 0.375f + 0.01f * k;
    r.duck = 0.5f + 0.01f * k;
    r.duckAttack = 0.0625f + 0.01f * k;
    r.duckRelease = 0.75f + 0.01f * k;
    r.feedback = 0.875f + 0.01f * k;
    r.modAmt = 0.3125f + 0.01f * k;
    r.modRate = 0.4375f + 0.01f * k;
    r.timeMs = 0.5625f + 0.01f * k;
    r.dry = 0.6875f + 0.01f * k;
    r.wet = 0.8125f + 0.01f * k;
    r.distortion = 0.9375f - 0.01f * k;
    r.lowCut = 250.0f + 10.0f * k;
    r.highCut = 8000.0f + 100.0f * k;
    r.spread = variant % 2 == 0 ? -0.5f : 0.75f;
    r.echoOffset = 0.1875f + 0.01f * k;
    r.timeNrm = 1 + variant % 4;
    r.timeTrip = 2 + variant % 3;
    r.timeDot = 4 - variant % 4;
    r.mode = 2 + variant % 4;
    r.distFunction = 5 + variant % 7;
    r.diffQuality = 3 + variant % 5;
    r.fdbFil = r.postDist = r.pipo = r.mono = true;
    r.ms = false;
    r.nrm = variant % 3 == 0;
    r.trip = variant % 3 == 1;
    r.dot = variant % 3 == 2;
    return r;
}

/** The live value of a sound parameter. */
inline float live (OstinelAudioProcessor& p, const char* id) { return getParameter (p.apvts, id); }

/** Sets the sound parameters to a record's values, as the host or the editor would. */
inline void setLive (OstinelAudioProcessor& p, const Record& r)
{
    for (const auto& f : recordFields())
        setParameter (p.apvts, f.id, fieldValue (r, f));
}

/** Writes a parameter as JUCE's VST3 and LV2 wrappers pass a host's write on: a value equal to the one
    the parameter holds is dropped. */
inline void hostWrite (OstinelAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.apvts.getParameter (id);
    const auto normalised = param->convertTo0to1 (plainValue);

    if (param->getValue() != normalised)
        param->setValueNotifyingHost (normalised);
}

/** Changes "a" or "b" as a host does, then lets the message thread tell the host and the editor what
    changed, as it does next. */
inline void setSwitch (OstinelAudioProcessor& p, const char* id, float value)
{
    setParameter (p.apvts, id, value);
    p.tellChanges();
}

/** Leaves a record waiting in slot B while A stays live with its own sound, the way a user gets there:
    switch to B, set B's sound, switch back. */
inline void setWaitingB (OstinelAudioProcessor& p, const Record& r)
{
    setSwitch (p, "b", 1.0f);
    setLive (p, r);
    setSwitch (p, "a", 1.0f);
}

/** Parameter values can differ from the value set by the rounding of the range conversions. */
inline float tolerance (const char* id, float value)
{
    return juce::String (id).endsWith ("Cut") ? 1.0e-4f * value : 2.0e-6f;
}

inline void expectLiveEquals (OstinelAudioProcessor& p, const Record& r, const char* what)
{
    SCOPED_TRACE (what);
    for (const auto& f : recordFields())
        EXPECT_NEAR (live (p, f.id), fieldValue (r, f), tolerance (f.id, fieldValue (r, f))) << f.id;
}

inline void expectRecordEquals (const Record& actual, const Record& expected, const char* what)
{
    SCOPED_TRACE (what);
    for (const auto& f : recordFields())
        EXPECT_NEAR (fieldValue (actual, f), fieldValue (expected, f), tolerance (f.id, fieldValue (expected, f)))
            << f.id;
}

/** Whether two records hold the same values, up to the rounding of the range conversions. */
inline bool recordsNear (const Record& actual, const Record& expected)
{
    for (const auto& f : recordFields())
        if (std::abs (fieldValue (actual, f) - fieldValue (expected, f)) > tolerance (f.id, fieldValue (expected, f)))
            return false;
    return true;
}

inline bool recordsIdentical (const Record& a, const Record& b)
{
    for (const auto& f : recordFields())
        if (fieldValue (a, f) != fieldValue (b, f))
            return false;
    return true;
}

/** Everything the host state covers, for before/after comparisons. */
struct Snapshot
{
    std::vector<float> parameters; // all 34, in the host's order
    Record slotA {}, slotB {};
    bool aActive = true;
    juce::String nameA, nameB, pathA, pathB;
    int idA = 0, idB = 0;
    bool lock = false;

    static Snapshot of (OstinelAudioProcessor& p)
    {
        Snapshot s;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                s.parameters.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        s.slotA = p.presetParamsA;
        s.slotB = p.presetParamsB;
        s.aActive = p.isAActive;
        const juce::ScopedLock sl (p.presetLock);
        s.nameA = p.presetNameA;
        s.nameB = p.presetNameB;
        s.pathA = p.presetPathA;
        s.pathB = p.presetPathB;
        s.idA = p.presetIdA;
        s.idB = p.presetIdB;
        s.lock = p.lockDryWet;
        return s;
    }

    bool operator== (const Snapshot& o) const
    {
        return parameters == o.parameters && recordsIdentical (slotA, o.slotA) && recordsIdentical (slotB, o.slotB)
               && aActive == o.aActive && nameA == o.nameA && nameB == o.nameB && pathA == o.pathA
               && pathB == o.pathB && idA == o.idA && idB == o.idB && lock == o.lock;
    }
};

inline juce::MemoryBlock saveState (OstinelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restoreState (OstinelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** A state block holding the given XML text, packed as JUCE packs it. */
inline juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    jassert (xml != nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** A saved state without one parameter's element, as a state from which that parameter is left out. */
inline juce::MemoryBlock withoutParameter (const juce::MemoryBlock& state, const juce::String& id)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    for (auto* child = xml->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->getStringAttribute ("id") == id)
        {
            xml->removeChildElement (child, true);
            break;
        }
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** A prepared processor playing blocks with a play head, slot A live with one sound and slot B waiting
    with another. */
struct SlotsRig
{
    SlotsRig()
    {
        setLive (p, soundA);
        setWaitingB (p, soundB);
        p.setPlayHead (&playHead);
        p.prepareToPlay (48000.0, 64);
    }

    ~SlotsRig() { p.setPlayHead (nullptr); }

    void render()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    Record soundA = distinctRecord (0);
    Record soundB = distinctRecord (1);
    OstinelAudioProcessor p;
    TestPlayHead playHead;
};
} // namespace tavrel::test::state
