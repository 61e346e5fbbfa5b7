#include "LiveParams.h"

#include <cmath>
#include <limits>

namespace
{
// Positions in LiveParams::Sources::ids.
enum Index
{
    tapeId, diffAmtId, diffSizeId, duckId, duckAttackId, duckReleaseId, feedbackId, modAmtId, modRateId,
    timeMsId, dryId, wetId, distortionId, lowCutId, highCutId, spreadId, echoOffsetId, timeNrmId, timeTripId,
    timeDotId, modeId, distFunctionId, diffQualityId, fdbFilId, postDistId, msId, nrmId, tripId, dotId, pipoId,
    monoId, bypassAllId
};
} // namespace

const char* const LiveParams::Sources::ids[LiveParams::Sources::count] = {
    "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback", "modAmt", "modRate",
    "timeMs", "dry", "wet", "distortion", "lowCut", "highCut", "spread", "echoOffset", "timeNrm", "timeTrip",
    "timeDot", "mode", "distFunction", "diffQuality", "fdbFil", "postDist", "ms", "nrm", "trip", "dot", "pipo",
    "mono", "bypassAll"
};

void LiveParams::Sources::bind (juce::AudioProcessorValueTreeState& apvts) noexcept
{
    using Kind = Source::Kind;

    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[i];
        source.param = apvts.getParameter (ids[i]);
        defaults[i] = source.param != nullptr ? source.param->convertFrom0to1 (source.param->getDefaultValue()) : 0.0f;

        if (dynamic_cast<juce::AudioParameterInt*> (source.param) != nullptr)
            source.kind = Kind::whole;
        else if (dynamic_cast<juce::AudioParameterBool*> (source.param) != nullptr)
            source.kind = Kind::onOff;
        else if (dynamic_cast<juce::AudioParameterFloat*> (source.param) == nullptr)
            source.param = nullptr; // no kind the snapshot knows: it reads the default

        if (source.param != nullptr)
        {
            source.value = source.param->convertFrom0to1 (source.param->getValue());
            source.lastOwn = std::numeric_limits<float>::quiet_NaN(); // worked out again at the first read
        }
    }
}

float LiveParams::Sources::read (int index) noexcept
{
    auto& source = sources[index];

    if (source.param == nullptr)
        return defaults[index];

    // The parameter's own value, an atomic read without any conversion (a switch keeps the raw value it
    // was sent, so that a value that is no number is read again as one).
    using Kind = Source::Kind;
    const auto own = source.kind == Kind::floating ? static_cast<juce::AudioParameterFloat*> (source.param)->get()
                   : source.kind == Kind::whole    ? (float) static_cast<juce::AudioParameterInt*> (source.param)->get()
                                                   : source.param->getValue();

    if (own != source.lastOwn)
    {
        source.lastOwn = own;
        source.value = source.param->convertFrom0to1 (source.param->getValue());
    }

    return checked (index, source.value);
}

float LiveParams::Sources::checked (int index, float value) const noexcept
{
    return std::isfinite (value) ? value : defaults[index];
}

void LiveParams::bind (juce::AudioProcessorValueTreeState& apvts) noexcept
{
    sources.bind (apvts);
}

bool LiveParams::readBypassAll() noexcept
{
    return sources.read (bypassAllId) != 0.0f;
}

void LiveParams::read (float sampleRate) noexcept
{
    const auto read = [this] (int index) { return sources.read (index); };
    const auto isOn = [&read] (int index) { return read (index) != 0.0f; };
    // Limited before the conversion so that no stored value can overflow an int.
    const auto whole = [&read] (int index) { return static_cast<int> (juce::jlimit (-1.0e6f, 1.0e6f, read (index))); };

    tape = read (tapeId);
    diffAmt = read (diffAmtId);
    diffSize = read (diffSizeId);
    duck = read (duckId);
    duckAttack = read (duckAttackId);
    duckRelease = read (duckReleaseId);
    feedback = read (feedbackId);
    modAmt = read (modAmtId);
    modRate = read (modRateId);
    timeMs = read (timeMsId);
    dry = read (dryId);
    wet = read (wetId);
    distortion = read (distortionId);

    const auto cutLimit = sampleRate / 2.1f;
    const auto limitCut = [cutLimit] (float f) { return f < 20.0f ? 20.0f : std::min (f, cutLimit); };

    const auto lowCutHz = read (lowCutId);
    const auto highCutHz = read (highCutId);
    lowCut = limitCut (lowCutHz);
    highCut = limitCut (highCutHz);

    spread = read (spreadId);
    echoOffset = read (echoOffsetId);

    lowCutMix = lowCutHz < 20.0f ? 0.0f : (std::min (lowCutHz, 30.0f) - 20.0f) / 10.0f;
    highCutMix = highCutHz < 18000.0f ? 1.0f : 1.0f - (std::min (highCutHz, 20000.0f) - 18000.0f) / 2000.0f;

    ms = isOn (msId);
    nrm = isOn (nrmId);
    trip = isOn (tripId);
    dot = isOn (dotId);

    // The note value keeps its last index while the time is set in milliseconds.
    if (! ms)
        syncIndex = juce::jlimit (0, 4, whole (nrm ? timeNrmId : (trip ? timeTripId : timeDotId)));

    mode = whole (modeId);
    distFunction = whole (distFunctionId);
    diffQuality = juce::jlimit (1, 8, whole (diffQualityId));

    fdbFil = isOn (fdbFilId);
    postDist = isOn (postDistId);
    pipo = isOn (pipoId);
    mono = isOn (monoId);
}
