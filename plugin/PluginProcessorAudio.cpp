#include "PluginProcessor.h"

#include "dsp/voice/VoiceWarmUp.h"
#include "realtime/CodePages.h"

namespace
{
/** Copies what the host reports into the position record, the rest at its defaults. A tempo that is
    missing, zero, negative or not finite becomes the last usable one. */
void copyPosition (const juce::AudioPlayHead::PositionInfo& pos,
                   juce::AudioPlayHead::CurrentPositionInfo& result,
                   double& lastUsableTempo) noexcept
{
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

    if (const auto bpm = pos.getBpm(); bpm.hasValue() && Delay::isUsableTempo (*bpm))
        lastUsableTempo = *bpm;

    result.bpm = lastUsableTempo;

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
        if (const auto position = hostPlayHead->getPosition())
            copyPosition (*position, positionInfo, delay.tempo);

        // A position kept from an earlier block may still carry the default tempo; the engine
        // only ever sees a usable one.
        if (! Delay::isUsableTempo (positionInfo.bpm))
            positionInfo.bpm = delay.tempo;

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
