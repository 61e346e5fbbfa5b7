// What a backlog of a host's writes costs the thread that carries it out. While another thread held the
// split-testing slots' lock, a host thread wrote 4,095 times: Feedback, with a switch of "b" every 34 writes
// (120 switches). The notification that holds the lock then carries out a share of it, and every later
// notification another share, until nothing waits; a thread that may wait (the message thread's telling)
// carries out all of it at once. The reference is one engine block at 96 kHz / 32 samples, everything on,
// timed in the same run.
//
// Counters: "worst_us" the slowest notification that carried part of the backlog out, "notifications" how
// many there were, "at_once_us" the same backlog carried out at once, "block_us" the median reference block,
// and "worst_per_block" and "at_once_per_block" the first and the third over the fourth.
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "RunningPlayHead.h"
#include "Stats.h"

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double rate = 96000.0;
constexpr int blockSize = 32;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

void setPlain (juce::RangedAudioParameter& param, float value)
{
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** A prepared processor with everything on, playing blocks. */
struct Rig
{
    Rig()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, blockSize);

        for (const auto& [id, value] : { std::pair { "tape", 0.5f }, { "diffAmt", 0.5f }, { "duck", 0.5f },
                                         { "modAmt", 0.5f }, { "distortion", 0.5f }, { "mode", 4.0f } })
            setPlain (*processor.apvts.getParameter (id), value);
    }

    ~Rig() { processor.setPlayHead (nullptr); }

    /** The median time of the engine's blocks, once its ramps have landed. */
    double medianBlockUs()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<double> times;

        for (int i = 0; i < 5 * (int) rate / blockSize; ++i)
        {
            buffer.clear();
            const auto start = Clock::now();
            processor.processBlock (buffer, midi);
            times.push_back (microsecondsSince (start));
        }

        return stats::median (times);
    }

    /** Builds the backlog: a host write takes the lock inside its notification, and while it holds it a
        host thread writes 4,095 times; the holder then carries out its share. */
    void leaveBacklog()
    {
        auto& feedback = *processor.apvts.getParameter ("feedback");
        auto& b = *processor.apvts.getParameter ("b");
        bool filled = false;

        processor.slots.whileHeld = [&]
        {
            if (std::exchange (filled, true))
                return;

            std::thread ([&]
            {
                for (int i = 1; i < (int) HeardWrites::capacity; ++i)
                {
                    if (i % 34 == 0)
                        setPlain (b, (float) ((i / 34) % 2));
                    else
                        setPlain (feedback, 0.001f * (float) (i % 997));
                }
            }).join();
        };

        setPlain (*processor.apvts.getParameter ("dry"), 0.75f);
        processor.slots.whileHeld = nullptr;
    }

    OstinelAudioProcessor processor;
    RunningPlayHead playHead;
};

void BM_BacklogOfHostWrites (benchmark::State& state)
{
    double worst = 0.0, atOnce = 0.0, block = 0.0;
    int notifications = 0;

    for (auto _ : state)
    {
        {
            Rig rig;
            block = rig.medianBlockUs();
            rig.leaveBacklog();

            auto& tape = *rig.processor.apvts.getParameter ("tape");
            worst = 0.0;
            notifications = 0;

            for (int i = 0; rig.processor.slots.writesWaiting() > 0; ++i)
            {
                const auto start = Clock::now();
                setPlain (tape, i % 2 == 0 ? 0.25f : 0.75f);
                worst = std::max (worst, microsecondsSince (start));
                ++notifications;
            }
        }

        {
            Rig rig;
            rig.leaveBacklog();
            const auto start = Clock::now();
            rig.processor.tellChanges();
            atOnce = microsecondsSince (start);
        }
    }

    state.counters["worst_us"] = worst;
    state.counters["notifications"] = notifications;
    state.counters["at_once_us"] = atOnce;
    state.counters["block_us"] = block;
    state.counters["worst_per_block"] = worst / block;
    state.counters["at_once_per_block"] = atOnce / block;
}
} // namespace

BENCHMARK (BM_BacklogOfHostWrites)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
