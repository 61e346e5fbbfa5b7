/*
 * Checks the parameter layout the processor shows a host: the count, order, IDs, names, classes,
 * flags, ranges and defaults of all 34 parameters. It then checks the logarithmic mapping of the
 * two cut filters and the snapping of stepped and boolean values. Each test builds its own
 * processor, so a value set in one test cannot reach another.
 */
#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
enum class Kind { Float, Int, Bool };

// One row of the expected layout; min, max and def are in the parameter's own units.
struct ParamCase
{
    const char* id;
    const char* name;
    Kind kind;
    float min, max, def;
};

// The host's view of every parameter, in creation order.
const ParamCase expectedParams[] = {
    { "tape", "Tape", Kind::Float, 0, 1, 0 },
    { "diffAmt", "Diffusion Amount", Kind::Float, 0, 1, 0 },
    { "diffSize", "Diffusion Size", Kind::Float, 0, 1, 0 },
    { "duck", "Duck", Kind::Float, 0, 1, 0 },
    { "duckAttack", "Duck Attack", Kind::Float, 0, 1, 0.5f },
    { "duckRelease", "Duck Release", Kind::Float, 0, 1, 0.5f },
    { "feedback", "Feedback", Kind::Float, 0, 1, 0.5f },
    { "modAmt", "Modulation Amount", Kind::Float, 0, 1, 0 },
    { "modRate", "Modulation Rate", Kind::Float, 0, 1, 0 },
    { "timeMs", "Time Ms", Kind::Float, 0, 1, 1 },
    { "dry", "Dry", Kind::Float, 0, 1, 1 },
    { "wet", "Wet", Kind::Float, 0, 1, 1 },
    { "distortion", "Distortion", Kind::Float, 0, 1, 0 },
    { "lowCut", "Low Cut", Kind::Float, 20, 20000, 20 },
    { "highCut", "High Cut", Kind::Float, 20, 20000, 20000 },
    { "spread", "Spread", Kind::Float, -1, 1, 0 },
    { "echoOffset", "Echo Offset", Kind::Float, 0, 1, 0 },
    { "timeNrm", "Time Sync Normal", Kind::Int, 0, 4, 0 },
    { "timeTrip", "Time Sync Triplet", Kind::Int, 0, 4, 0 },
    { "timeDot", "Time Sync Dotted", Kind::Int, 0, 4, 0 },
    { "mode", "Mode", Kind::Int, 1, 5, 1 },
    { "distFunction", "Distortion Function", Kind::Int, 1, 11, 1 },
    { "diffQuality", "Diffusion Quality", Kind::Int, 1, 8, 8 },
    { "fdbFil", "Feedback Filter", Kind::Bool, 0, 1, 0 },
    { "postDist", "Post Distortion", Kind::Bool, 0, 1, 0 },
    { "ms", "ms", Kind::Bool, 0, 1, 1 },
    { "nrm", "nrm", Kind::Bool, 0, 1, 0 },
    { "trip", "trip", Kind::Bool, 0, 1, 0 },
    { "dot", "dot", Kind::Bool, 0, 1, 0 },
    { "pipo", "PiPo", Kind::Bool, 0, 1, 0 },
    { "mono", "Mono", Kind::Bool, 0, 1, 0 },
    { "a", "A", Kind::Bool, 0, 1, 1 },
    { "b", "B", Kind::Bool, 0, 1, 0 },
    { "bypassAll", "Bypass All", Kind::Bool, 0, 1, 0 },
};
} // namespace

TEST (ParameterLayout, HostSeesThe34ParametersInOrder)
{
    OstinelAudioProcessor processor;
    const auto& params = processor.getParameters();
    // ASSERT rather than EXPECT: the loop indexes expectedParams by the processor's parameter
    // index, and any other count would read past the table's 34 rows.
    ASSERT_EQ (params.size(), 34);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParams[i];
        SCOPED_TRACE (expected.id);

        // ASSERT ends the whole test at the first parameter that is not ranged, since the checks
        // below need its ID and range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_TRUE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (expected.kind)
        {
            case Kind::Float: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr); break;
            case Kind::Int:   EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr); break;
            case Kind::Bool:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr); break;
        }

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.min);
        EXPECT_FLOAT_EQ (range.end, expected.max);
        // Single-precision logarithms put 20000 Hz a hair below its nominal value.
        const auto tolerance = std::max (1.0e-3f, std::abs (expected.def) * 1.0e-6f);
        // The tolerance is 1e-3 for most defaults; for highCut's 20000 it becomes 20000 × 1e-6 =
        // 0.02, covering the rounding of the logarithm.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.def, tolerance);
        // Also checks the value a fresh processor actually plays, not only the default the
        // parameter reports.
        EXPECT_NEAR (tavrel::test::getParameter (processor.apvts, expected.id), expected.def, tolerance);
    }
}

TEST (ParameterLayout, CutFrequenciesMapLogarithmically)
{
    OstinelAudioProcessor processor;

    for (const auto* id : { "lowCut", "highCut" })
    {
        SCOPED_TRACE (id);
        const auto& range = processor.apvts.getParameter (id)->getNormalisableRange();

        // Each point follows 20 × 1000^normalised: 0.25 gives 20 × 5.623 ≈ 112.47 Hz and 0.5 gives
        // 20 × √1000 ≈ 632.46 Hz, so equal normalised steps multiply the frequency by the same
        // factor.
        struct { float normalised, hz; } points[] = { { 0.0f, 20.0f }, { 0.25f, 112.468f }, { 0.5f, 632.456f },
                                                      { 0.75f, 3556.56f }, { 1.0f, 20000.0f } };
        for (const auto& p : points)
        {
            // The tolerance is relative, 0.01 % of the expected frequency, so 20000 Hz may be off
            // by 2 Hz but 20 Hz only by 0.002.
            EXPECT_NEAR (range.convertFrom0to1 (p.normalised), p.hz, p.hz * 1.0e-4f);
            EXPECT_NEAR (range.convertTo0to1 (p.hz), p.normalised, 1.0e-5f);
        }

        // Out-of-range values are clamped on both sides.
        EXPECT_FLOAT_EQ (range.convertTo0to1 (5.0f), 0.0f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (30000.0f), 1.0f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (-0.5f), 20.0f);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.5f), 20000.0f);
        // snapToLegalValue also clamps into the range, so 1 Hz comes back as 20, while 1234.5
        // comes back unchanged because no step is applied.
        EXPECT_FLOAT_EQ (range.snapToLegalValue (1.0f), 20.0f);
        EXPECT_FLOAT_EQ (range.snapToLegalValue (1234.5f), 1234.5f);
    }
}

TEST (ParameterLayout, SteppedAndBooleanValues)
{
    OstinelAudioProcessor processor;
    auto& apvts = processor.apvts;

    // Spread lands on multiples of 0.01, its default in the middle of the normalised range.
    auto* spread = apvts.getParameter ("spread");
    // Spread runs from -1 to 1, so its default of 0 sits at (0 − (−1)) / 2 = 0.5 normalised.
    EXPECT_FLOAT_EQ (spread->getDefaultValue(), 0.5f);
    tavrel::test::setParameter (apvts, "spread", 0.123f);
    // 0.123 comes back as 0.12, the nearest multiple of 0.01.
    EXPECT_NEAR (tavrel::test::getParameter (apvts, "spread"), 0.12f, 1.0e-6f);

    // Integers accept only whole numbers.
    tavrel::test::setParameter (apvts, "diffQuality", 3.4f);
    // 3.4 is converted to normalised over the 1 to 8 range, and the int parameter rounds the
    // result back to 3.
    EXPECT_FLOAT_EQ (tavrel::test::getParameter (apvts, "diffQuality"), 3.0f);
    apvts.getParameter ("mode")->setValueNotifyingHost (0.6f);
    // Normalised 0.6 over mode's 1 to 5 range is 1 + 0.6 × 4 = 3.4, which rounds to 3.
    EXPECT_FLOAT_EQ (tavrel::test::getParameter (apvts, "mode"), 3.0f);

    // Exactly one time mode is on by default.
    int timeModesOn = 0;
    // A mode counts as on above 0.5; by the table, only "ms" defaults to 1.
    for (const auto* id : { "ms", "nrm", "trip", "dot" })
        timeModesOn += tavrel::test::getParameter (apvts, id) > 0.5f ? 1 : 0;
    EXPECT_EQ (timeModesOn, 1);
}
