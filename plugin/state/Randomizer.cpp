#include "../PluginProcessor.h"

void OstinelAudioProcessor::randomizeParameters()
{
    static const juce::NormalisableRange<float> filtersCutoffRange = KV::LogNormRange<float> (20.0f, 20000.0f);

    // "dry" and "wet" are left alone: a random output level is no discovery, only a surprise.
    for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback",
                            "modAmt", "modRate", "timeMs", "distortion" })
        setParamValue (id, random.nextFloat());

    setParamValue ("spread", random.nextFloat() * 2.0f - 1.0f);
    setParamValue ("echoOffset", random.nextFloat());

    // Log-uniform cut-offs; the high cut is redrawn a bounded number of times to keep it above the low cut.
    const auto lowCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());
    auto highCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    for (int draws = 1; highCut < lowCut && draws < 100; ++draws)
        highCut = filtersCutoffRange.convertFrom0to1 (random.nextFloat());

    setParamValue ("lowCut", lowCut);
    setParamValue ("highCut", highCut);

    setParamValue ("timeNrm", (float) random.nextInt (5));
    setParamValue ("timeTrip", (float) random.nextInt (5));
    setParamValue ("timeDot", (float) random.nextInt (5));
    setParamValue ("mode", (float) (random.nextInt (5) + 1));
    setParamValue ("distFunction", (float) (random.nextInt (11) + 1));
    setParamValue ("diffQuality", (float) (random.nextInt (8) + 1));

    setParamValue ("fdbFil", random.nextBool() ? 1.0f : 0.0f);
    setParamValue ("postDist", random.nextBool() ? 1.0f : 0.0f);

    // One time mode is switched on; the editor's time-mode group switches the other three off.
    static constexpr const char* timeModes[] { "ms", "nrm", "trip", "dot" };
    setParamValue (timeModes[random.nextInt (4)], 1.0f);

    setParamValue ("pipo", random.nextBool() ? 1.0f : 0.0f);
    setParamValue ("mono", random.nextBool() ? 1.0f : 0.0f);
}
