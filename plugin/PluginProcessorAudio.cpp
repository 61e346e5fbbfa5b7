#include "PluginProcessor.h"

#include "dsp/voice/VoiceWarmUp.h"
#include "realtime/CodePages.h"

namespace
{
/** A tempo the engine can play at: finite and positive. */
bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

/** Copies what the host reports into the position record, the rest at its defaults (120 bpm, like a
    position without a tempo). A tempo of 0 or below, or not finite, keeps the one in use. */
void copyPosition (const juce::AudioPlayHead::PositionInfo& pos, juce::AudioPlayHead::CurrentPositionInfo& result) noexcept
{
    const auto tempoInUse = isUsableTempo (result.bpm) ? result.bpm : 120.0;
    result.resetToDefault();

    if (const auto sig = pos.getTimeSignature())
    {
        result.timeSigNumerator = sig->numerator;
        result.timeSigDenominator = sig->denominator;
    }

    if (const auto loop = pos.getLoopPoints())
    {
        result.ppqLoopStart = loop->ppqStart;
        result.ppqLoopEnd = loop->ppqEnd;
    }

    if (const auto frame = pos.getFrameRate())
        result.frameRate = *frame;

    if (const auto seconds = pos.getTimeInSeconds())
        result.timeInSeconds = *seconds;

    if (const auto lastBarStart = pos.getPpqPositionOfLastBarStart())
        result.ppqPositionOfLastBarStart = *lastBarStart;

    if (const auto ppq = pos.getPpqPosition())
        result.ppqPosition = *ppq;

    if (const auto origin = pos.getEditOriginTime())
        result.editOriginTime = *origin;

    if (const auto bpm = pos.getBpm())
        result.bpm = isUsableTempo (*bpm) ? *bpm : tempoInUse;

    if (const auto samples = pos.getTimeInSamples())
        result.timeInSamples = *samples;

    result.isPlaying = pos.getIsPlaying();
    result.isRecording = pos.getIsRecording();
    result.isLooping = pos.getIsLooping();
}
} // namespace

void OstinelAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // A host that offers no usable rate keeps the previous preparation.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    const auto sr = static_cast<float> (newSampleRate);

    delay.prepare (sr, getTotalNumOutputChannels());

    sampleRate = sr;
    peakDetectorL.prepare (sr);
    peakDetectorR.prepare (sr);

    // No block pays for running code for the first time: every page of the plug-in's code is mapped,
    // and every voice loop a block may pick runs once here, on an engine of its own.
    bringOwnCodeIntoMemory();
    warmUpVoices();

    prepared = true;
    preparedOnce.exchange (true);
}

void OstinelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    slots.blockStarts();

    if (! prepared)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, buffer.getNumSamples());

    readLiveParams();
    const auto bypassAll = liveParams.readBypassAll();

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead != nullptr && getTotalNumOutputChannels() > 0 && buffer.getNumChannels() > 0)
    {
        // Without a position the last one stays, with its tempo.
        if (const auto position = hostPlayHead->getPosition())
            copyPosition (*position, positionInfo);

        delay.beginBlock (buffer, positionInfo);
        delay.processSamples (buffer, bypassAll, peakDetectorL, meterLevelL, peakDetectorR, meterLevelR);
    }

    // Lowered before serving it, so a request raised while this block ran is not lost.
    if (flushRequested.exchange (false))
    {
        delay.flushAllBuffers();
        buffer.clear();
    }
}

void OstinelAudioProcessor::readLiveParams() noexcept
{
    // Values set at once (a switch, a restore, a preset) go in within microseconds; a block that starts
    // meanwhile, or reads across their start, keeps the last block's values rather than mix the two. Never
    // two blocks in a row, whatever holds the storing thread up.
    const auto stores = slots.storeCount();

    if ((stores & 1) != 0 && ! keptLastBlock)
    {
        keptLastBlock = true;
        return;
    }

    auto next = liveParams;
    next.read (sampleRate);

    if (slots.storeCount() != stores && ! keptLastBlock)
    {
        keptLastBlock = true;
        return;
    }

    liveParams = next;
    keptLastBlock = false;
}
