#include "PluginProcessor.h"

namespace
{
using FloatParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterFloat>;
using IntParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterInt>;
using BoolParam = OstinelAudioProcessor::MetaParameter<juce::AudioParameterBool>;

// JUCE's default attributes are what every parameter needs: no unit label, generic category,
// automatable, not inverted; the meta flag comes from the parameter classes themselves.
} // namespace

const juce::StringArray& OstinelAudioProcessor::getSoundParameterIDs()
{
    static const juce::StringArray ids { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease",
                                         "feedback", "modAmt", "modRate", "timeMs", "dry", "wet", "distortion",
                                         "lowCut", "highCut", "spread", "echoOffset", "timeNrm", "timeTrip",
                                         "timeDot", "mode", "distFunction", "diffQuality", "fdbFil", "postDist",
                                         "ms", "nrm", "trip", "dot", "pipo", "mono" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout OstinelAudioProcessor::createParamLayout()
{
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f, 0.000001f, 1.0f, false };
    const auto cutRange = KV::LogNormRange<float> (20.0f, 20000.0f);
    const juce::NormalisableRange<float> spreadRange { -1.0f, 1.0f, 0.01f, 1.0f, false };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    const auto addFloat = [&] (const char* id, const char* name, const juce::NormalisableRange<float>& range, float def)
    {
        params.push_back (std::make_unique<FloatParam> (juce::ParameterID { id, 0 }, name, range, def));
    };
    const auto addInt = [&] (const char* id, const char* name, int min, int max, int def)
    {
        params.push_back (std::make_unique<IntParam> (juce::ParameterID { id, 0 }, name, min, max, def));
    };
    const auto addBool = [&] (const char* id, const char* name, bool def)
    {
        params.push_back (std::make_unique<BoolParam> (juce::ParameterID { id, 0 }, name, def));
    };

    addFloat ("tape", "Tape", unitRange, 0.0f);
    addFloat ("diffAmt", "Diffusion Amount", unitRange, 0.0f);
    addFloat ("diffSize", "Diffusion Size", unitRange, 0.0f);
    addFloat ("duck", "Duck", unitRange, 0.0f);
    addFloat ("duckAttack", "Duck Attack", unitRange, 0.5f);
    addFloat ("duckRelease", "Duck Release", unitRange, 0.5f);
    addFloat ("feedback", "Feedback", unitRange, 0.5f);
    addFloat ("modAmt", "Modulation Amount", unitRange, 0.0f);
    addFloat ("modRate", "Modulation Rate", unitRange, 0.0f);
    addFloat ("timeMs", "Time Ms", unitRange, 1.0f);
    addFloat ("dry", "Dry", unitRange, 1.0f);
    addFloat ("wet", "Wet", unitRange, 1.0f);
    addFloat ("distortion", "Distortion", unitRange, 0.0f);
    addFloat ("lowCut", "Low Cut", cutRange, 20.0f);
    addFloat ("highCut", "High Cut", cutRange, 20000.0f);
    addFloat ("spread", "Spread", spreadRange, 0.0f);
    addFloat ("echoOffset", "Echo Offset", unitRange, 0.0f);

    addInt ("timeNrm", "Time Sync Normal", 0, 4, 0);
    addInt ("timeTrip", "Time Sync Triplet", 0, 4, 0);
    addInt ("timeDot", "Time Sync Dotted", 0, 4, 0);
    addInt ("mode", "Mode", 1, 5, 1);
    addInt ("distFunction", "Distortion Function", 1, 11, 1);
    addInt ("diffQuality", "Diffusion Quality", 1, 8, 8);

    addBool ("fdbFil", "Feedback Filter", false);
    addBool ("postDist", "Post Distortion", false);
    addBool ("ms", "ms", true);
    addBool ("nrm", "nrm", false);
    addBool ("trip", "trip", false);
    addBool ("dot", "dot", false);
    addBool ("pipo", "PiPo", false);
    addBool ("mono", "Mono", false);
    addBool ("a", "A", true);
    addBool ("b", "B", false);

    // "bypassAll" is not part of a slot or a preset; it comes from the shared module.
    params.push_back (std::make_unique<KV::MetaParameter<juce::AudioParameterBool>> (
        juce::ParameterID { "bypassAll", 0 }, "Bypass All", false));

    return { params.begin(), params.end() };
}
