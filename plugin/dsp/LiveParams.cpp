#include "LiveParams.h"

#include <cmath>
#include <limits>

namespace
{
/** Whether the parameter is of the class the layout builds for its kind, which the read relies on. */
bool isOfClass (juce::RangedAudioParameter* param, Parameters::Kind kind) noexcept
{
    using Kind = Parameters::Kind;

    switch (kind)
    {
        case Kind::floating:
        case Kind::cutoff: return dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr;
        case Kind::whole:  return dynamic_cast<juce::AudioParameterInt*> (param) != nullptr;
        case Kind::onOff:  return dynamic_cast<juce::AudioParameterBool*> (param) != nullptr;
    }

    return false;
}
} // namespace

void LiveParams::Sources::bind (juce::AudioProcessorValueTreeState& apvts) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[i];
        source.param = apvts.getParameter (Parameters::idOf (i));
        source.kind = Parameters::spec (i).kind;
        defaults[i] = source.param != nullptr ? source.param->convertFrom0to1 (source.param->getDefaultValue()) : 0.0f;

        if (! isOfClass (source.param, source.kind))
            source.param = nullptr; // not what the table says it is: the snapshot reads the default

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

    // The parameter's own value, one atomic read: a float's without any conversion, the others' from 0 to 1
    // (a switch keeps the raw value it was sent, so that a value that is no number is read again as one).
    // What the block plays is worked out from that read alone: read twice, a write landing between the reads
    // would leave the block playing the second while it remembers the first, and a return to the first
    // would then go unheard.
    const auto isFloat = source.kind == Parameters::Kind::floating || source.kind == Parameters::Kind::cutoff;
    const auto own = isFloat ? static_cast<juce::AudioParameterFloat*> (source.param)->get()
                             : source.param->getValue();

    if (own != source.lastOwn)
    {
        if (afterRead != nullptr)
            afterRead (afterReadContext, index);

        source.lastOwn = own;
        source.value = source.param->convertFrom0to1 (isFloat ? source.param->convertTo0to1 (own) : own);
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
    return sources.read (Parameters::bypassAll) != 0.0f;
}

void LiveParams::read (float sampleRate) noexcept
{
    const auto read = [this] (int index) { return sources.read (index); };
    const auto isOn = [&read] (int index) { return read (index) != 0.0f; };
    // Limited before the conversion so that no stored value can overflow an int.
    const auto whole = [&read] (int index) { return static_cast<int> (juce::jlimit (-1.0e6f, 1.0e6f, read (index))); };
    const auto wholeInRange = [&whole] (int index)
    {
        const auto& spec = Parameters::spec (index);
        return juce::jlimit ((int) spec.min, (int) spec.max, whole (index));
    };

    tape = read (Parameters::tape);
    diffAmt = read (Parameters::diffAmt);
    diffSize = read (Parameters::diffSize);
    duck = read (Parameters::duck);
    duckAttack = read (Parameters::duckAttack);
    duckRelease = read (Parameters::duckRelease);
    feedback = read (Parameters::feedback);
    modAmt = read (Parameters::modAmt);
    modRate = read (Parameters::modRate);
    timeMs = read (Parameters::timeMs);
    dry = read (Parameters::dry);
    wet = read (Parameters::wet);
    distortion = read (Parameters::distortion);

    constexpr auto lowCutBottom = Parameters::spec (Parameters::lowCut).min;
    constexpr auto highCutBottom = Parameters::spec (Parameters::highCut).min;
    constexpr auto highCutTop = Parameters::spec (Parameters::highCut).max;
    static_assert (lowCutBottom < lowCutFullFrom && highCutFullUpTo < highCutTop);

    const auto cutLimit = sampleRate / 2.1f;
    const auto limitCut = [cutLimit] (float f, float bottom) { return f < bottom ? bottom : std::min (f, cutLimit); };

    const auto lowCutHz = read (Parameters::lowCut);
    const auto highCutHz = read (Parameters::highCut);
    lowCut = limitCut (lowCutHz, lowCutBottom);
    highCut = limitCut (highCutHz, highCutBottom);

    spread = read (Parameters::spread);
    echoOffset = read (Parameters::echoOffset);

    lowCutMix = lowCutHz < lowCutBottom ? 0.0f
                                        : (std::min (lowCutHz, lowCutFullFrom) - lowCutBottom) / (lowCutFullFrom - lowCutBottom);
    highCutMix = highCutHz < highCutFullUpTo ? 1.0f
                                             : 1.0f - (std::min (highCutHz, highCutTop) - highCutFullUpTo) / (highCutTop - highCutFullUpTo);

    ms = isOn (Parameters::ms);
    nrm = isOn (Parameters::nrm);
    trip = isOn (Parameters::trip);
    dot = isOn (Parameters::dot);

    // The note value keeps its last index while the time is set in milliseconds.
    if (! ms)
        syncIndex = wholeInRange (nrm ? Parameters::timeNrm : (trip ? Parameters::timeTrip : Parameters::timeDot));

    mode = whole (Parameters::mode);
    distFunction = whole (Parameters::distFunction);
    diffQuality = wholeInRange (Parameters::diffQuality);

    fdbFil = isOn (Parameters::fdbFil);
    postDist = isOn (Parameters::postDist);
    pipo = isOn (Parameters::pipo);
    mono = isOn (Parameters::mono);
}
