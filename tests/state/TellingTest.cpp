// A change of many parameters at once is stored first and told afterwards, on the message thread: never
// inside another notification, never by a processor that is going away, and the blocks played meanwhile
// play what was stored.
#include "PausingListener.h"
#include "StateTestHelpers.h"

#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** A host that saves its project inside every notification it gets on the message thread, and counts the
    changes it is told while it is still inside one of them. */
struct SavingHost : juce::AudioProcessorListener
{
    explicit SavingHost (OstinelAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~SavingHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;

        if (inside)
        {
            ++toldInside;
            return;
        }

        inside = true;
        saves.push_back (saveState (processor));
        inside = false;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    OstinelAudioProcessor& processor;
    std::vector<juce::MemoryBlock> saves;
    int toldInside = 0;
    bool inside = false;
};

struct Slots
{
    explicit Slots (OstinelAudioProcessor& p)
    {
        setLive (p, soundA);
        setWaitingB (p, soundB);
    }

    Record soundA = distinctRecord (0);
    Record soundB = distinctRecord (1);
};

TEST (Telling, AHostSavingInsideItsNotificationIsToldNothingInsideIt)
{
    OstinelAudioProcessor p;
    const Slots slots (p);
    SavingHost host (p);
    HostView view (p);

    // The host sets B on the message thread and saves inside its own notification of it.
    hostWrite (p, "b", 1.0f);

    EXPECT_EQ (host.toldInside, 0);
    ASSERT_EQ (host.saves.size(), (size_t) 1);

    // That save holds the switch as made.
    OstinelAudioProcessor reloaded;
    restoreState (reloaded, host.saves.front());
    EXPECT_FALSE (reloaded.isAActive);
    expectLiveEquals (reloaded, slots.soundB, "restored from the save made inside");

    // The host is told afterwards, outside any notification.
    p.tellChanges();
    EXPECT_EQ (host.toldInside, 0);
    EXPECT_GT (host.saves.size(), (size_t) 1);
    EXPECT_EQ (view.valueOf ("a"), 0.0f);
    EXPECT_NEAR (view.valueOf ("feedback"), slots.soundB.feedback, 1.0e-6f);
}

TEST (Telling, WhatTheHostWroteAfterASwitchIsNotToldBackToIt)
{
    // A switch made on the host's thread, then the host's own writes before the message thread tells:
    // the telling tells the switch, and nothing of what the host wrote since, whatever it holds.
    struct ToldOnTheMessageThread : juce::AudioProcessorListener
    {
        explicit ToldOnTheMessageThread (OstinelAudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~ToldOnTheMessageThread() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                told.emplace_back (index, value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        bool wasTold (const char* id) const
        {
            const auto index = processor.apvts.getParameter (id)->getParameterIndex();
            return std::any_of (told.begin(), told.end(), [index] (const auto& t) { return t.first == index; });
        }

        OstinelAudioProcessor& processor;
        std::vector<std::pair<int, float>> told;
    };

    OstinelAudioProcessor p;
    const Slots slots (p);
    ToldOnTheMessageThread host (p);

    // Blocks run after the slots were set up, so that what the host writes now is no echo of that.
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
        p.processBlock (buffer, midi);

    std::thread ([&p, &slots]
    {
        hostWrite (p, "b", 1.0f);
        hostWrite (p, "feedback", 0.3f);                 // a new value
        hostWrite (p, "lowCut", slots.soundA.lowCut);    // the value the slot left had
    }).join();
    EXPECT_TRUE (host.told.empty());

    p.tellChanges();

    EXPECT_TRUE (host.wasTold ("a"));
    EXPECT_TRUE (host.wasTold ("dry"));
    EXPECT_FALSE (host.wasTold ("feedback"));
    EXPECT_FALSE (host.wasTold ("lowCut"));

    // What the host wrote is what plays, in slot B.
    EXPECT_FALSE (p.isAActive);
    EXPECT_NEAR (live (p, "feedback"), 0.3f, 1.0e-6f);
    EXPECT_NEAR (live (p, "lowCut"), slots.soundA.lowCut, 1.0e-2f);
    EXPECT_NEAR (live (p, "dry"), slots.soundB.dry, 1.0e-6f);
    p.setPlayHead (nullptr);
}

TEST (Telling, BlocksPlayedWhileTheHostIsToldPlayWhatWasStored)
{
    // The message thread stops inside its telling (a host saving inside every notification, a slow
    // listener, preemption) while the audio thread plays blocks.
    const auto soundC = distinctRecord (2);

    struct Case
    {
        const char* name;
        std::function<void (OstinelAudioProcessor&)> onMessageThread; // tells, and stops inside
        std::function<void (OstinelAudioProcessor&)> onAudioThread;   // before the blocks
        std::function<bool (const LiveParams&)> playsTheChange;
    };

    const Case cases[] {
        { "the audio thread's own switch back to A while a switch to B is told",
          [] (auto& p)
          {
              hostWrite (p, "b", 1.0f);
              p.tellChanges();
          },
          [] (auto& p) { hostWrite (p, "a", 1.0f); },
          [] (const LiveParams& played) { return played.feedback == distinctRecord (0).feedback; } },

        { "a restore told on the message thread",
          [soundC] (auto& p)
          {
              OstinelAudioProcessor other;
              setLive (other, soundC);
              restoreState (p, saveState (other));
              p.tellChanges();
          },
          [] (auto&) {},
          [soundC] (const LiveParams& played) { return played.feedback == soundC.feedback; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OstinelAudioProcessor p;
        const Slots slots (p);
        TestPlayHead playHead;
        p.setPlayHead (&playHead);
        p.prepareToPlay (48000.0, 64);

        SavingHost host (p);
        PausingListener pause (*p.apvts.getParameter ("feedback"));
        pause.arm();

        int stale = 0;
        std::thread audio ([&]
        {
            if (! pause.waitUntilPaused())
                return;

            c.onAudioThread (p);
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;

            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                p.processBlock (buffer, midi);
                stale += c.playsTheChange (p.liveParams) ? 0 : 1;
            }

            pause.resume();
        });

        c.onMessageThread (p);
        audio.join();

        EXPECT_LE (stale, 1);
        p.setPlayHead (nullptr);
    }
}

/** What an open editor shows: the last value each control heard, as JUCE's attachments hear them. */
struct EditorView : juce::AudioProcessorParameter::Listener
{
    explicit EditorView (OstinelAudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
        {
            values.push_back (param->getValue());
            param->addListener (this);
        }
    }

    ~EditorView() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[(size_t) index] = value;
    }

    void parameterGestureChanged (int, bool) override {}

    /** The controls that show something else than their parameter plays. */
    juce::StringArray stale (const juce::StringArray& except = {})
    {
        const std::lock_guard<std::mutex> lock (mutex);
        juce::StringArray names;
        auto& params = processor.getParameters();

        for (int i = 0; i < params.size(); ++i)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
                p->getValue() != values[(size_t) i] && ! except.contains (p->paramID))
                names.add (p->paramID);

        return names;
    }

    OstinelAudioProcessor& processor;
    std::mutex mutex;
    std::vector<float> values;
};

TEST (Telling, AfterARestoreAnOpenEditorShowsWhatPlays)
{
    // A restore from the message thread or from a host's own thread, in a processor made by either
    // wrapper, while the audio thread is inside a notification of the host's write (every automated
    // block has some). The editor shows what plays within one telling period, and the host has it too.
    const auto soundC = distinctRecord (2); // B's, live in the state
    juce::MemoryBlock state;
    {
        OstinelAudioProcessor other;
        setLive (other, distinctRecord (3));
        setWaitingB (other, soundC);
        setSwitch (other, "b", 1.0f);
        state = withoutParameter (saveState (other), "bypassAll");
    }

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        for (const bool onMessageThread : { true, false })
        {
            SCOPED_TRACE (juce::String (juce::AudioProcessor::getWrapperTypeDescription (wrapper))
                          + (onMessageThread ? ", restored on the message thread" : ", restored on another thread"));

            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            OstinelAudioProcessor p;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            ASSERT_EQ (p.wrapperType, wrapper);

            const Slots slots (p);
            EditorView editor (p);
            HostView host (p);

            PausingListener pause (*p.apvts.getParameter ("bypassAll"));
            pause.arm();
            std::thread audio ([&p] { hostWrite (p, "bypassAll", 1.0f); });
            ASSERT_TRUE (pause.waitUntilPaused());

            if (onMessageThread)
                restoreState (p, state);
            else
                std::thread ([&p, &state] { restoreState (p, state); }).join();

            p.tellChanges();

            EXPECT_FALSE (p.isAActive);
            EXPECT_NEAR (live (p, "feedback"), soundC.feedback, 1.0e-6f);
            EXPECT_EQ (editor.stale ({ "bypassAll" }).joinIntoString (" "), "");
            EXPECT_NEAR (host.valueOf ("feedback"), soundC.feedback, 1.0e-6f);
            EXPECT_EQ (host.valueOf ("b"), 1.0f);

            pause.resume();
            audio.join();
            p.tellChanges();
            EXPECT_EQ (editor.stale().joinIntoString (" "), "");
        }
    }
}

/** Stops the first notification it hears on the message thread until resumed, then stops listening. */
struct StopOnce : juce::AudioProcessorParameter::Listener
{
    explicit StopOnce (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;

        std::unique_lock<std::mutex> lock (mutex);
        stopped = true;
        changed.notify_all();
        changed.wait (lock, [this] { return resumed; });
        param.removeListener (this);
    }

    void parameterGestureChanged (int, bool) override {}

    void waitUntilStopped()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return stopped; });
    }

    void resume()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        resumed = true;
        changed.notify_all();
    }

    juce::AudioProcessorParameter& param;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false, resumed = false;
};

TEST (Telling, DestroyedOffTheMessageThreadWhileItTells)
{
    // Some wrappers delete the processor on the host's own thread. The processor's own telling runs on
    // the message thread meanwhile, stopped inside a notification.
    auto p = std::make_unique<OstinelAudioProcessor>();
    const Slots slots (*p);

    // A switch made on the host's thread waits to be told.
    std::thread ([&p]
    {
        restoreState (*p, saveState (*p));
        hostWrite (*p, "b", 1.0f);
    }).join();

    // Stopped in the last parameter told ("a", switched off), which the destructor need not wait for to
    // let go of.
    StopOnce stop (*p->apvts.getParameter ("a"));
    std::atomic<bool> destroyed { false }, resumed { false }, destroyedBeforeResumed { false };

    std::thread destroyer ([&]
    {
        stop.waitUntilStopped();
        p.reset();
        destroyedBeforeResumed = ! resumed;
        destroyed = true;
    });

    // Gives the destroyer time to be well inside the destructor before the telling goes on.
    std::thread releaser ([&]
    {
        stop.waitUntilStopped();
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        resumed = true;
        stop.resume();
    });

    while (! destroyed)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    destroyer.join();
    releaser.join();

    // The processor outlived its telling; AddressSanitizer and ThreadSanitizer watch what the telling
    // touched after it went on.
    EXPECT_FALSE (destroyedBeforeResumed.load());
}
} // namespace
