/*
 * Builds and configures one channel's diffuser: reset binds it to the engine's values and rebuilds
 * every stage, and setStageCount, which the engine calls each block after reset, chooses how many
 * stages run.
 */
#include "dsp/Diffusion.h"

void Diffusion::reset (float newSampleRate,
                       int newChannel,
                       const float* newDelayTime,
                       const float* newAmount,
                       const float* newSize,
                       const float* newModFactor)
{
    jassert (newDelayTime != nullptr && newAmount != nullptr && newSize != nullptr && newModFactor != nullptr);

    // A rate that is not a positive, sensible number keeps the previous one.
    if (newSampleRate > 0.0f && newSampleRate <= 10.0e6f)
        sampleRate = newSampleRate;

    channel = newChannel;
    delayTime = newDelayTime;
    amount = newAmount;
    size = newSize;
    modFactor = newModFactor;

    // A 3 ms glide: at 48 kHz this is 1 / 144, about 0.0069 per sample.
    fadeStep = 1.0f / ((sampleRate / 1000.0f) * 3.0f);
    fadePosition = 0.0f;

    // Reserving all eight up front keeps the loop's emplace_back from reallocating the vectors.
    lines.clear();
    lfos.clear();
    lines.reserve (maxStages);
    lfos.reserve (maxStages);

    // Channel 0 takes the left tables; any other channel takes the right.
    tables = channel != 0 ? &rightTables : &leftTables;

    for (int i = 0; i < maxStages; ++i)
    {
        // Four seconds divided by (i + 2) / 2: later stages are shorter.
        auto& line = lines.emplace_back();
        line.resize (static_cast<int> (sampleRate * 4.0f / (static_cast<float> (i + 2) * 0.5f)));

        // A fresh oscillator set to the stage rate: starts at 0, moving downward.
        const auto rate = tables->lfoRates[static_cast<size_t> (i)];
        const auto w = static_cast<double> (rate) * 6.283185307179586 / static_cast<double> (sampleRate);

        auto& lfo = lfos.emplace_back();
        lfo.rising = false;
        lfo.lastOutput = 0.0f;
        lfo.rate = rate;
        lfo.twoCosW = 2.0 * std::cos (w);
        lfo.current = 0.0;
        lfo.previous = std::sin (w);
        lfo.cosW = std::cos (w);
    }
}

void Diffusion::setStageCount (int count) noexcept
{
    stageCount = juce::jlimit (1, maxStages, count);

    auto unused = 0.0f;

    // With the left tables and a count of 6, unused = 0.085 + 0.13 = 0.215, so each running stage
    // gains 0.215 / 6, about 0.036; with 8 stages the offset is 0.
    for (auto i = maxStages - 1; i >= stageCount; --i)
        unused += tables->timeFractions[static_cast<size_t> (i)];

    timeOffset = unused / static_cast<float> (stageCount);
}
