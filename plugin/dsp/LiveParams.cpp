#include "LiveParams.h"

#include <cmath>
#include <limits>

void LiveParams::Sources::bind (juce::AudioProcessorValueTreeState& apvts) noexcept
{
    using Kind = Source::Kind;

    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[i];
        source.param = apvts.getParameter (Parameters::idOf (i));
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

    const auto cutLimit = sampleRate / 2.1f;
    const auto limitCut = [cutLimit] (float f) { return f < 20.0f ? 20.0f : std::min (f, cutLimit); };

    const auto lowCutHz = read (Parameters::lowCut);
    const auto highCutHz = read (Parameters::highCut);
    lowCut = limitCut (lowCutHz);
    highCut = limitCut (highCutHz);

    spread = read (Parameters::spread);
    echoOffset = read (Parameters::echoOffset);

    lowCutMix = lowCutHz < 20.0f ? 0.0f : (std::min (lowCutHz, 30.0f) - 20.0f) / 10.0f;
    highCutMix = highCutHz < 18000.0f ? 1.0f : 1.0f - (std::min (highCutHz, 20000.0f) - 18000.0f) / 2000.0f;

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
