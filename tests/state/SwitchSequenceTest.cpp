// Whatever the order of a host's writes, and whichever thread makes them, the outcome is that of switching
// at the very moment "a" or "b" changes: the slot left keeps the sound it had then, and what is written
// afterwards belongs to the slot switched to. A small model switches that way; the processor is checked
// against it in what it plays, what a save holds, and the parameters once the host has been told.
#include "StateTestHelpers.h"

#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

using Sound = std::array<float, 31>;

Sound soundOf (const Record& r)
{
    Sound s {};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = fieldValue (r, recordFields()[i]);
    return s;
}

int fieldIndex (const char* id)
{
    for (size_t i = 0; i < recordFields().size(); ++i)
        if (juce::String (recordFields()[i].id) == id)
            return (int) i;
    return -1;
}

/** Two slots switched the moment "a" or "b" changes: "a" on or "b" off chooses A, "b" on or "a" off
    chooses B, and choosing the live slot again changes nothing. */
struct Model
{
    Sound live {};
    std::array<Sound, 2> records {};
    int liveSlot = 0;

    void set (const char* id, float value)
    {
        const juce::String name (id);

        if (name == "a" || name == "b")
        {
            const auto slot = (name == "a") == (value != 0.0f) ? 0 : 1;
            if (slot != liveSlot)
            {
                records[(size_t) liveSlot] = live;
                live = records[(size_t) slot];
                liveSlot = slot;
            }
            return;
        }

        live[(size_t) fieldIndex (id)] = value;
    }

    const Sound& waiting() const { return records[(size_t) (1 - liveSlot)]; }
};

struct Step
{
    enum Kind { write, tellHost, block, save, prepare };

    Kind kind;
    const char* id = nullptr;
    float value = 0.0f;
    bool onAnotherThread = false; // the host's audio or render thread, not the message thread
};

Step write (const char* id, float value) { return { Step::write, id, value, false }; }
Step writeOff (const char* id, float value) { return { Step::write, id, value, true }; }
Step tellHost() { return { Step::tellHost }; }
Step block() { return { Step::block }; }
Step save() { return { Step::save }; }
Step saveOff() { return { Step::save, nullptr, 0.0f, true }; }
Step prepare() { return { Step::prepare }; }

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
};

bool near (const char* id, float actual, float expected)
{
    return std::abs (actual - expected) <= tolerance (id, expected);
}

/** What a block played, field by field, against the model's live sound. */
void expectPlayed (const LiveParams& played, const Sound& sound)
{
    const auto at = [&sound] (const char* id) { return sound[(size_t) fieldIndex (id)]; };
    const std::pair<const char*, float> floats[] = {
        { "tape", played.tape }, { "diffAmt", played.diffAmt }, { "diffSize", played.diffSize },
        { "duck", played.duck }, { "duckAttack", played.duckAttack }, { "duckRelease", played.duckRelease },
        { "feedback", played.feedback }, { "modAmt", played.modAmt }, { "modRate", played.modRate },
        { "timeMs", played.timeMs }, { "dry", played.dry }, { "wet", played.wet },
        { "distortion", played.distortion }, { "lowCut", played.lowCut }, { "highCut", played.highCut },
        { "spread", played.spread }, { "echoOffset", played.echoOffset },
        { "mode", (float) played.mode }, { "distFunction", (float) played.distFunction },
        { "diffQuality", (float) played.diffQuality }, { "fdbFil", played.fdbFil ? 1.0f : 0.0f },
        { "postDist", played.postDist ? 1.0f : 0.0f }, { "ms", played.ms ? 1.0f : 0.0f },
        { "nrm", played.nrm ? 1.0f : 0.0f }, { "trip", played.trip ? 1.0f : 0.0f },
        { "dot", played.dot ? 1.0f : 0.0f }, { "pipo", played.pipo ? 1.0f : 0.0f },
        { "mono", played.mono ? 1.0f : 0.0f },
    };

    for (const auto& [id, value] : floats)
        EXPECT_TRUE (near (id, value, at (id))) << "plays " << id << " = " << value << ", expected " << at (id);
}

/** The processor's parameters and records against a live slot, its sound and the waiting record. */
void expectHolds (OstinelAudioProcessor& p, int liveSlot, const Sound& sound, const Sound& waiting)
{
    EXPECT_EQ (p.isAActive.load(), liveSlot == 0);
    EXPECT_EQ (live (p, "a") != 0.0f, liveSlot == 0);
    EXPECT_EQ (live (p, "b") != 0.0f, liveSlot == 1);

    const auto& waitingRecord = liveSlot == 0 ? p.presetParamsB : p.presetParamsA;

    for (size_t i = 0; i < recordFields().size(); ++i)
    {
        const auto& f = recordFields()[i];
        EXPECT_TRUE (near (f.id, live (p, f.id), sound[i])) << "live " << f.id << " = " << live (p, f.id)
                                                             << ", expected " << sound[i];
        EXPECT_TRUE (near (f.id, fieldValue (waitingRecord, f), waiting[i]))
            << "waiting " << f.id << " = " << fieldValue (waitingRecord, f) << ", expected " << waiting[i];
    }
}

void expectHolds (OstinelAudioProcessor& p, const Model& m) { expectHolds (p, m.liveSlot, m.live, m.waiting()); }

template <typename Fn>
void runOn (bool anotherThread, Fn&& fn)
{
    if (! anotherThread)
    {
        fn();
        return;
    }

    std::thread thread (std::forward<Fn> (fn));
    thread.join();
}

struct Rig
{
    Rig()
    {
        setLive (p, soundA);
        setWaitingB (p, soundB);
        model.live = soundOf (soundA);
        model.records = { soundOf (soundA), soundOf (soundB) };

        p.setPlayHead (&playHead);
        p.prepareToPlay (48000.0, 64);

        // Blocks run between setting the slots up and what follows, as they would in a host.
        for (int i = 0; i < 2; ++i)
            run (block());
    }

    ~Rig() { p.setPlayHead (nullptr); }

    void run (const Step& step)
    {
        switch (step.kind)
        {
            case Step::write:
                runOn (step.onAnotherThread, [this, &step] { hostWrite (p, step.id, step.value); });
                model.set (step.id, step.value);
                break;

            case Step::prepare:
                p.prepareToPlay (48000.0, 64);
                break;

            case Step::tellHost:
                p.tellChanges();
                expectHolds (p, model);
                break;

            case Step::block:
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                buffer.clear();
                p.processBlock (buffer, midi);
                expectPlayed (p.liveParams, model.live);
                break;
            }

            case Step::save:
            {
                // On the message thread a save first tells the host what it holds; elsewhere it holds
                // the switches as asked for, told or not.
                juce::MemoryBlock state;
                runOn (step.onAnotherThread, [this, &state] { state = saveState (p); });
                OstinelAudioProcessor reloaded;
                restoreState (reloaded, state);
                SCOPED_TRACE ("restored from the save");
                expectHolds (reloaded, model);

                if (! step.onAnotherThread)
                {
                    SCOPED_TRACE ("told by the save");
                    expectHolds (p, model);
                }
                break;
            }
        }
    }

    Record soundA = distinctRecord (0);
    Record soundB = distinctRecord (1);
    OstinelAudioProcessor p;
    TestPlayHead playHead;
    Model model;
};

TEST (SplitTestingSequences, EveryOutcomeIsThatOfSwitchingAtTheRequest)
{
    // Automation holding a value across a switch: the value the slot left had, written again block after
    // block, belongs to the slot switched to. Offline, with no message loop, both ways.
    const auto holding = [] (std::vector<Step> steps, const char* id, float value)
    {
        for (int i = 3; i <= 40; ++i)
            steps.insert (steps.end(), { writeOff (id, value), block() });
        steps.push_back (saveOff());
        return steps;
    };
    const auto soundA = distinctRecord (0);
    const auto soundB = distinctRecord (1);

    std::vector<Step> lv2Restore { writeOff ("a", 0.0f), writeOff ("b", 1.0f) };
    for (const auto& f : recordFields())
        lv2Restore.push_back (writeOff (f.id, fieldValue (distinctRecord (2), f)));
    lv2Restore.insert (lv2Restore.end(), { block(), saveOff(), save(), tellHost(), block() });

    std::vector<Step> automatedAfterSwitch { writeOff ("b", 1.0f) };
    for (int i = 0; i < 40; ++i)
        automatedAfterSwitch.insert (automatedAfterSwitch.end(), { writeOff ("dry", 0.2f + 0.01f * (float) i), block() });
    automatedAfterSwitch.insert (automatedAfterSwitch.end(), { saveOff(), tellHost(), block() });

    const Sequence sequences[] = {
        { "to B, then automation holding A's Dry, no message loop",
          holding ({ block(), writeOff ("b", 1.0f) }, "dry", soundA.dry) },

        { "back to A, then automation holding B's Dry, no message loop",
          holding ({ writeOff ("b", 1.0f), block(), tellHost(), block(), block(), writeOff ("a", 1.0f) }, "dry", soundB.dry) },

        { "Mode 4, A off, B on, then the same three again after preparing",
          { writeOff ("mode", 4.0f), writeOff ("a", 0.0f), writeOff ("b", 1.0f), prepare(), writeOff ("mode", 4.0f),
            writeOff ("a", 0.0f), writeOff ("b", 1.0f), block(), saveOff() } },

        { "writes after the request are heard at once and stay in the slot switched to",
          { write ("b", 1.0f), write ("dry", 0.2f), block(), save(), block(), tellHost(), block() } },

        { "the host automates after a switch on its own thread, block after block",
          automatedAfterSwitch },

        { "a host setting every parameter with A and B first",
          lv2Restore },

        { "message thread, before the message loop runs",
          { write ("b", 1.0f), write ("feedback", 0.7f), write ("mode", 4.0f), block(), tellHost() } },

        { "audio thread, one block: a off, b on, then the mode",
          { writeOff ("a", 0.0f), writeOff ("b", 1.0f), writeOff ("mode", 4.0f), block(), saveOff(), tellHost() } },

        { "no message loop: the render thread switches, automates and saves",
          { writeOff ("b", 1.0f), writeOff ("feedback", 0.3f), block(), writeOff ("feedback", 0.35f), block(),
            saveOff(), writeOff ("a", 1.0f), block(), writeOff ("feedback", 0.4f), block(), saveOff() } },

        { "a write before the request goes with the slot left",
          { write ("feedback", 0.3f), writeOff ("b", 1.0f), block(), tellHost(), write ("a", 1.0f), tellHost() } },

        { "back before the host is told of the first switch: each slot keeps what it was given",
          { write ("b", 1.0f), write ("feedback", 0.7f), write ("a", 1.0f), block(), write ("tape", 0.9f), block(),
            save(), tellHost(), write ("b", 1.0f), tellHost() } },

        { "three requests in a row, writes between",
          { writeOff ("b", 1.0f), writeOff ("lowCut", 500.0f), writeOff ("a", 1.0f), writeOff ("highCut", 9000.0f),
            writeOff ("b", 1.0f), writeOff ("mode", 5.0f), block(), saveOff(), tellHost(), block() } },

        { "choosing the live slot again changes nothing, written values stay",
          { write ("feedback", 0.25f), write ("a", 1.0f), block(), tellHost(), writeOff ("b", 0.0f), block(), tellHost() } },

        { "a switch told, then another before the next message",
          { write ("b", 1.0f), tellHost(), writeOff ("a", 1.0f), writeOff ("dry", 0.1f), block(), saveOff(), save(),
            tellHost(), block() } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.name);
        Rig rig;

        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            SCOPED_TRACE ("step " + std::to_string (i));
            rig.run (sequence.steps[i]);
        }

        rig.run (tellHost());
        rig.run (block());
    }
}
} // namespace
