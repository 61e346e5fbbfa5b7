/*
 * Builds the processor's parameters from the parameter table. createParamLayout asks makeParameter
 * for each index from 0 up to Parameters::count, in that order, and hands them to the tree's
 * layout. getSoundParameterIDs lists the IDs of the first Parameters::numSound entries.
 */
#include "PluginProcessor.h"

#include "params/ParameterTable.h"

namespace
{
using FloatParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterFloat>;
using IntParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterInt>;
using BoolParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterBool>;

// JUCE's default attributes are what every parameter needs: no unit label, generic category,
// automatable, not inverted; the meta flag comes from the parameter classes themselves.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index)
{
    using Kind = Parameters::Kind;
    const auto& spec = Parameters::spec (index);
    // Every ID carries version hint 0.
    const juce::ParameterID id { spec.id, 0 };

    switch (spec.kind)
    {
        case Kind::floating:
            // A skew of 1 keeps the range linear between min and max, snapped to the step.
            return std::make_unique<FloatParam> (id, spec.name, juce::NormalisableRange<float> { spec.min, spec.max, spec.step, 1.0f, false },
                                                 spec.defaultValue);
        case Kind::cutoff:
            return std::make_unique<FloatParam> (id, spec.name, KV::LogNormRange<float> (spec.min, spec.max), spec.defaultValue);
        case Kind::whole:
            // The casts cut toward zero, so a table value of 2.9 becomes 2.
            return std::make_unique<IntParam> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.defaultValue);
        case Kind::onOff:
            // Leaves the switch for the bool parameter built below.
            break;
    }

    // Any non-zero default means on: 1.0 gives true and 0.0 gives false.
    return std::make_unique<BoolParam> (id, spec.name, spec.defaultValue != 0.0f);
}
} // namespace

const juce::StringArray& OstinelAudioProcessor::getSoundParameterIDs()
{
    // Built once, on the first call, and kept for later calls.
    static const juce::StringArray ids = []
    {
        juce::StringArray sound;

        for (int i = 0; i < Parameters::numSound; ++i)
            sound.add (Parameters::idOf (i));

        return sound;
    }();

    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout OstinelAudioProcessor::createParamLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    for (int i = 0; i < Parameters::count; ++i)
        params.push_back (makeParameter (i));

    return { params.begin(), params.end() };
}
