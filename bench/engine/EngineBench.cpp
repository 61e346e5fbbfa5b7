// Cost of the delay engine per block, through the real processor as a host drives it.
//
// Counters: "rt%" is the share of one core's real time the blocks need (processing time / audio
// duration x 100); "ns/frame" is the processing time per stereo sample frame. Both time only the
// processBlock call (the input copy is left out). The "_median" counters take the median block
// instead of the mean, which stalls of a shared machine move less.
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "RunningPlayHead.h"
#include "Stats.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

/** A prepared processor with settled ramps and a block of noise to process. */
struct Rig
{
    Rig (double rate, int blockSize, const Settings& settings)
        : input (2, blockSize), work (2, blockSize)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, blockSize);

        // As a host sets them: the engine reads the parameters themselves.
        for (const auto& [id, value] : settings)
            if (auto* param = processor.apvts.getParameter (id))
                param->setValueNotifyingHost (param->convertTo0to1 (value));

        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);

        // Settle every ramp and fill the lines. The slowest ramps (delay time, feedback, diffusion
        // size) close in on their goals over about two seconds before they land and rest; the cost
        // reported is that of the resting engine, as between parameter changes.
        for (int i = 0; i < settleSeconds * static_cast<int> (rate) / blockSize; ++i)
            processBlock();
    }

    ~Rig() { processor.setPlayHead (nullptr); }

    static constexpr int settleSeconds = 5;

    /** Whether the slow ramps have landed, so that the loop timed is the resting one. */
    bool settled() const
    {
        const auto& d = processor.delay;
        const auto& p = processor.liveParams;
        return d.delayTimeRamp.restsOn (d.delayTimeRamp.target) && d.feedbackRamp.restsOn (p.feedback)
            && d.diffSizeRamp.restsOn (p.diffSize);
    }

    void processBlock()
    {
        for (int c = 0; c < 2; ++c)
            work.copyFrom (c, 0, input, c, 0, input.getNumSamples());

        processor.processBlock (work, midi);
        playHead.info.setTimeInSamples (*playHead.info.getTimeInSamples() + input.getNumSamples());
    }

    RunningPlayHead playHead;
    OstinelAudioProcessor processor;
    juce::AudioBuffer<float> input, work;
    juce::MidiBuffer midi;
};

void runEngine (benchmark::State& state, double rate, int blockSize, const Settings& settings, bool flushEveryBlock)
{
    Rig rig (rate, blockSize, settings);

    if (! rig.settled())
    {
        state.SkipWithError ("the ramps did not settle");
        return;
    }
    std::chrono::steady_clock::duration busy {};

    // Each block's own time too (the first million blocks), for a median that a shared machine's
    // short stalls do not move.
    std::vector<double> blockTimes;
    blockTimes.reserve (1 << 20);

    for (auto _ : state)
    {
        if (flushEveryBlock)
            rig.processor.flushRequested = true;

        const auto start = std::chrono::steady_clock::now();
        rig.processBlock();
        const auto took = std::chrono::steady_clock::now() - start;
        busy += took;

        if (blockTimes.size() < blockTimes.capacity())
            blockTimes.push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (took).count());

        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto blocks = static_cast<double> (state.iterations());
    const auto nanoseconds = static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (busy).count());
    const auto audioNanoseconds = blocks * blockSize / rate * 1.0e9;

    state.counters["rt%"] = nanoseconds / audioNanoseconds * 100.0;
    state.counters["ns/frame"] = nanoseconds / (blocks * blockSize);

    if (! blockTimes.empty())
    {
        const auto median = stats::median (std::move (blockTimes));

        state.counters["rt%_median"] = median / (blockSize / rate * 1.0e9) * 100.0;
        state.counters["ns/frame_median"] = median / blockSize;
    }
}

const Settings everythingOn {
    { "mode", 5.0f },      { "diffAmt", 1.0f },   { "diffSize", 0.5f },   { "diffQuality", 8.0f },
    { "tape", 1.0f },      { "modAmt", 1.0f },    { "modRate", 0.5f },    { "duck", 0.5f },
    { "lowCut", 200.0f },  { "highCut", 5000.0f }, { "fdbFil", 1.0f },    { "distortion", 0.7f },
    { "distFunction", 4.0f }, { "pipo", 1.0f },   { "spread", 0.3f },     { "timeMs", 0.6f },
};

Settings with (Settings base, std::pair<const char*, float> extra)
{
    base.push_back (extra);
    return base;
}

void BM_Defaults (benchmark::State& state) { runEngine (state, 48000.0, 512, {}, false); }

void BM_Mode (benchmark::State& state)
{
    runEngine (state, 48000.0, 512, { { "mode", static_cast<float> (state.range (0)) } }, false);
}

void BM_EverythingOnPreDistortion (benchmark::State& state)
{
    runEngine (state, 48000.0, 512, with (everythingOn, { "postDist", 0.0f }), false);
}

void BM_EverythingOnPostDistortion (benchmark::State& state)
{
    runEngine (state, 48000.0, 512, with (everythingOn, { "postDist", 1.0f }), false);
}

void BM_FlushBlock (benchmark::State& state)
{
    runEngine (state, static_cast<double> (state.range (0)), 64, everythingOn, true);
}

void BM_PlainBlock64 (benchmark::State& state)
{
    runEngine (state, static_cast<double> (state.range (0)), 64, everythingOn, false);
}
} // namespace

BENCHMARK (BM_Defaults);
BENCHMARK (BM_Mode)->DenseRange (1, 5)->ArgName ("mode");
BENCHMARK (BM_EverythingOnPreDistortion);
BENCHMARK (BM_EverythingOnPostDistortion);
BENCHMARK (BM_FlushBlock)->Arg (48000)->Arg (192000)->ArgName ("rate");
BENCHMARK (BM_PlainBlock64)->Arg (48000)->Arg (192000)->ArgName ("rate");

int main (int argc, char** argv)
{
    // The parameter tree runs a timer, which wants JUCE's message machinery to exist.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
