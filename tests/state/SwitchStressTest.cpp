// Every change of many parameters at once, on four threads together: the audio thread switching slots as a
// host's automation does and playing blocks, a host thread restoring states, another saving, and the message
// thread loading presets, randomizing and telling. Each change takes the slots as a whole: no save and no
// slot ever holds half of one sound and half of another. Run under ThreadSanitizer by scripts/tsan.sh.
#include "StateTestHelpers.h"
#include "state/Randomizer.h"

#include <map>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

constexpr int numFloats = 17; // the float fields come first in a record
constexpr int numSounds = 40;
constexpr int numRandomized = 120;
constexpr juce::int64 randomSeed = 20261214;

/** Values the randomizer gives each float field in this run, drawn beforehand by a generator seeded as
    the processor's: a field holding one of them tells no number. */
using RandomValues = std::array<std::vector<float>, numFloats>;

RandomValues randomValues()
{
    RandomValues values;
    juce::Random replica (randomSeed);
    OstinelAudioProcessor ranges; // each value as its parameter keeps it ("spread" on its 0.01 steps)

    for (int call = 0; call < numRandomized; ++call)
        for (const auto& [index, value] : Randomizer::drawSound (replica))
            if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (ranges.getParameters()[index]))
                for (int f = 0; f < numFloats; ++f)
                    if (param->paramID == recordFields()[(size_t) f].id)
                        values[(size_t) f].push_back (param->convertFrom0to1 (param->convertTo0to1 (value)));

    return values;
}

bool near (float value, float expected)
{
    return std::abs (value - expected) <= std::abs (expected) * 1.0e-5f + 1.0e-6f;
}

/** A sound whose every float field tells its number k, each in a way no rounding of its range hides. */
Record numbered (int k)
{
    auto r = distinctRecord (k % 4);
    const auto step = (float) k;

    for (int f = 0; f < numFloats; ++f)
    {
        const auto& field = recordFields()[(size_t) f];
        const juce::String id (field.id);
        const auto value = id == "lowCut"    ? 100.0f + 10.0f * step
                         : id == "highCut"   ? 5000.0f + 100.0f * step
                         : id == "spread"    ? -0.5f + 0.01f * step
                                             : 0.05f + 0.0001f * (float) f + 0.02f * step;
        setFieldValue (r, field, value);
    }

    return r;
}

/** The numbers k that a sound's float fields tell (-1 for a field that tells none, such as a random one). */
std::vector<int> numbersIn (const std::array<float, numFloats>& floats, const RandomValues& random)
{
    std::vector<int> ks;

    for (int f = 0; f < numFloats; ++f)
    {
        const auto value = floats[(size_t) f];
        const auto& drawn = random[(size_t) f];
        auto found = -1;

        if (std::none_of (drawn.begin(), drawn.end(), [value] (float r) { return near (value, r); }))
            for (int k = 0; k < numSounds && found < 0; ++k)
                if (near (value, fieldValue (numbered (k), recordFields()[(size_t) f])))
                    found = k;

        ks.push_back (found);
    }

    return ks;
}

/** Why these float values are half of one numbered sound and half of another, or nothing. */
juce::String mixed (const std::array<float, numFloats>& floats, const char* what, const RandomValues& random)
{
    auto first = -1;

    for (const auto k : numbersIn (floats, random))
    {
        if (k < 0)
            continue;

        if (first >= 0 && k != first)
            return juce::String (what) + " mixes sounds " + juce::String (first) + " and " + juce::String (k);

        first = k;
    }

    return {};
}

/** Why a saved state holds a mixed sound, live or waiting, or names no one live slot, or nothing. */
juce::String fault (const juce::MemoryBlock& block, const RandomValues& random)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return "unreadable";

    std::map<juce::String, float> params;
    for (const auto* child : xml->getChildIterator())
        params[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

    if ((params["a"] != 0.0f) == (params["b"] != 0.0f))
        return "a and b agree";

    std::array<float, numFloats> liveFloats {}, waitingFloats {};
    for (int f = 0; f < numFloats; ++f)
    {
        const auto* id = recordFields()[(size_t) f].id;
        liveFloats[(size_t) f] = params[id];
        waitingFloats[(size_t) f] = (float) xml->getDoubleAttribute (juce::String ("preset_") + id);
    }

    if (const auto m = mixed (liveFloats, "the live sound", random); m.isNotEmpty())
        return m;

    return mixed (waitingFloats, "the waiting record", random);
}

TEST (SplitTestingStress, ChangesOfManyParametersOnFourThreadsNeverInterleave)
{
    // States to restore: numbered sounds live and waiting, either slot live.
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 8; ++i)
    {
        OstinelAudioProcessor source;
        setLive (source, numbered (2 * i));
        setWaitingB (source, numbered (2 * i + 1));
        if (i % 2 == 1)
            setSwitch (source, "b", 1.0f);
        states.push_back (saveState (source));
    }

    const auto drawn = randomValues();
    OstinelAudioProcessor p;
    p.random.setSeed (randomSeed);
    setLive (p, numbered (30));
    setWaitingB (p, numbered (31));
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 64);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, restores { 0 }, saves { 0 };
    juce::String firstFault;
    std::mutex faultLock;
    const auto note = [&] (const juce::String& f)
    {
        const std::lock_guard<std::mutex> lock (faultLock);
        if (firstFault.isEmpty())
            firstFault = f;
    };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        juce::Random choices (1);

        while (! done)
        {
            hostWrite (p, choices.nextBool() ? "a" : "b", choices.nextBool() ? 1.0f : 0.0f);
            // A block keeps the last block's values while a change is stored, but never two blocks in a
            // row: with restores back to back, as here, a block may read one half-stored.
            buffer.clear();
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread host ([&]
    {
        for (int i = 0; ! done; ++i)
        {
            restoreState (p, states[(size_t) i % states.size()]);
            ++restores;
        }
    });

    std::thread saver ([&]
    {
        while (! done)
        {
            if (const auto f = fault (saveState (p), drawn); f.isNotEmpty())
                note (f);
            ++saves;
        }
    });

    // The message thread: presets, the randomizer, telling, and saves of its own.
    for (int i = 0; i < numRandomized * 5; ++i)
    {
        if (i % 5 == 4)
        {
            p.randomizeParameters();
        }
        else
        {
            const auto sound = numbered (16 + i % 14);
            std::vector<std::pair<juce::RangedAudioParameter*, float>> values;
            for (const auto& f : recordFields())
            {
                auto* param = p.apvts.getParameter (f.id);
                values.emplace_back (param, param->convertTo0to1 (fieldValue (sound, f)));
            }
            p.setParameterValues (values);
        }

        p.tellChanges();

        if (const auto f = fault (saveState (p), drawn); f.isNotEmpty())
            note (f);
    }

    done = true;
    audio.join();
    host.join();
    saver.join();
    p.tellChanges();

    EXPECT_TRUE (firstFault.isEmpty()) << firstFault;
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (restores.load(), 0);
    EXPECT_GT (saves.load(), 0);

    // One live slot, which "a" and "b" name, in the parameters and in a save.
    EXPECT_EQ (live (p, "a") != 0.0f, p.isAActive.load());
    EXPECT_EQ (live (p, "b") != 0.0f, ! p.isAActive.load());
    EXPECT_EQ (fault (saveState (p), drawn), juce::String());

    p.setPlayHead (nullptr);
}
} // namespace
