#pragma once

// What the switching benchmarks share: an audio thread running 32-sample blocks at 96 kHz in real time
// and changing one parameter before every block, a second thread changing another every 3 ms (or as often
// as it can), and the calling (message) thread running its loop meanwhile.

#include "RunningPlayHead.h"
#include "Stats.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace switching
{
constexpr double rate = 96000.0;
constexpr int blockSize = 32;
constexpr double budgetNs = 1.0e9 * blockSize / rate;

/** The audio thread's blocks: each the time of setting the parameter and processing. */
struct BlockTimes
{
    double worstUs = 0, p999Us = 0, medianUs = 0;
    int overBudget = 0;

    static BlockTimes of (std::vector<double> nanoseconds)
    {
        BlockTimes t;
        t.overBudget = (int) std::count_if (nanoseconds.begin(), nanoseconds.end(), [] (double ns) { return ns > budgetNs; });
        t.worstUs = stats::quantile (nanoseconds, 1.0) / 1000.0;
        t.p999Us = stats::quantile (nanoseconds, 0.999) / 1000.0;
        t.medianUs = stats::median (std::move (nanoseconds)) / 1000.0;
        return t;
    }
};

/** Prepares the processor and runs `blocks` blocks: automate (block) before each on the audio thread,
    click (count) every clickPeriod (without a pause if zero) on another thread, and tick (count) after
    every 5 ms of this thread's message loop. */
template <typename Automate, typename Click, typename Tick>
BlockTimes run (juce::AudioProcessor& processor, int blocks, Automate&& automate, Click&& click, Tick&& tick,
                std::chrono::microseconds clickPeriod = std::chrono::milliseconds (3))
{
    RunningPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSize);

    std::vector<double> times ((size_t) blocks);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) budgetNs);
        auto due = std::chrono::steady_clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            due += period;
            std::this_thread::sleep_until (due);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (b * blockSize + i)));

            playHead.info.setTimeInSamples ((juce::int64) b * blockSize);

            const auto start = std::chrono::steady_clock::now();
            automate (b);
            processor.processBlock (buffer, midi);
            times[(size_t) b] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (
                                             std::chrono::steady_clock::now() - start).count();
        }

        done = true;
    });

    std::thread clicks ([&]
    {
        for (int i = 0; ! done; ++i)
        {
            click (i);

            if (clickPeriod.count() > 0)
                std::this_thread::sleep_for (clickPeriod);
        }
    });

    for (int i = 0; ! done; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        tick (i);
    }

    audio.join();
    clicks.join();
    processor.releaseResources();
    processor.setPlayHead (nullptr);

    return BlockTimes::of (std::move (times));
}
} // namespace switching
