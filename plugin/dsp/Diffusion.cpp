#include "dsp/Diffusion.h"

namespace
{
/** Four seconds divided by (stage + 2) / 2: later stages are shorter. */
int stageLength (float sampleRate, int stage) noexcept
{
    return KV::CircularBuffer<float>::lengthFor (static_cast<int> (sampleRate * 4.0f / (static_cast<float> (stage + 2) * 0.5f)));
}
} // namespace

std::size_t Diffusion::samplesNeeded (float rate) noexcept
{
    std::size_t total = 0;

    if (! (rate > 0.0f && rate <= 10.0e6f))
        return total;

    for (int i = 0; i < maxStages; ++i)
        total += static_cast<std::size_t> (stageLength (rate, i));

    return total;
}

void Diffusion::reset (float newSampleRate,
                       int newChannel,
                       const float* newDelayTime,
                       const float* newAmount,
                       const float* newSize,
                       const float* newModFactor,
                       float* storage)
{
    jassert (newDelayTime != nullptr && newAmount != nullptr && newSize != nullptr && newModFactor != nullptr);

    // A rate that is not a positive, sensible number keeps the previous one, and then the storage
    // sized for it does not fit.
    if (newSampleRate > 0.0f && newSampleRate <= 10.0e6f)
        sampleRate = newSampleRate;
    else
        storage = nullptr;

    channel = newChannel;
    delayTime = newDelayTime;
    amount = newAmount;
    size = newSize;
    modFactor = newModFactor;

    fadeStep = 1.0f / ((sampleRate / 1000.0f) * 3.0f);
    fadePosition = 0.0f;

    lines.clear();
    lfos.clear();
    lines.reserve (maxStages);
    lfos.reserve (maxStages);

    tables = channel != 0 ? &rightTables : &leftTables;

    for (int i = 0; i < maxStages; ++i)
    {
        auto& line = lines.emplace_back();
        const auto length = stageLength (sampleRate, i);

        if (storage != nullptr)
        {
            line.attach (storage, length);
            storage += length;
        }
        else
        {
            line.resize (length);
        }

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

    for (auto i = maxStages - 1; i >= stageCount; --i)
        unused += tables->timeFractions[static_cast<size_t> (i)];

    timeOffset = unused / static_cast<float> (stageCount);
}
