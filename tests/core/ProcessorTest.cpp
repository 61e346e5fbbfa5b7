/*
 * Tests the audio processor through its public members: which bus layouts it accepts, its fixed
 * name, MIDI flags and single program, the values a newly constructed instance holds, and that
 * reset and release before any prepare leave it unprepared. Each test builds its own processor, so
 * no state carries between tests. The fresh-state test checks that both preset slots hold the same
 * values as the parameter tree, taken in the order getSoundParameterIDs returns.
 */
#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One row of the layout table; with hasInputBus false the layout gets no input bus at all, which
// differs from a disabled one, and `in` is ignored.
struct LayoutCase
{
    const char* name;
    Set in, out;
    bool hasInputBus;
    bool accepted;
};

// Builds a layout with zero or one input bus and exactly one output bus, so the missing-input case
// can be expressed.
juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    if (c.hasInputBus)
        layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    return layout;
}
} // namespace

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    OstinelAudioProcessor processor;

    // Only a matching mono or stereo pair passes; the discrete pair has two channels yet is
    // refused, so the set, not the channel count, decides.
    const LayoutCase cases[] = {
        { "stereo -> stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono -> mono", Set::mono(), Set::mono(), true, true },
        { "mono -> stereo", Set::mono(), Set::stereo(), true, false },
        { "stereo -> mono", Set::stereo(), Set::mono(), true, false },
        { "disabled -> stereo", Set::disabled(), Set::stereo(), true, false },
        { "no input bus -> stereo", {}, Set::stereo(), false, false },
        { "quad -> quad", Set::quadraphonic(), Set::quadraphonic(), true, false },
        { "5.1 -> 5.1", Set::create5point1(), Set::create5point1(), true, false },
        { "discrete pair", Set::discreteChannels (2), Set::discreteChannels (2), true, false },
        { "disabled -> disabled", Set::disabled(), Set::disabled(), true, false },
    };

    for (const auto& c : cases)
    {
        // Tags any failure inside this iteration with the case name, since every case shares the
        // one EXPECT line.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c)), c.accepted);
    }
}

TEST (Processor, IdentityAndPrograms)
{
    OstinelAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tavrel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The single program has an empty name, and renaming it leaves the name empty, as checked
    // below.
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    // The default layout is one stereo input bus and one stereo output bus, and neither side can
    // gain a bus.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
}

TEST (Processor, FreshInstanceState)
{
    OstinelAudioProcessor processor;

    EXPECT_FALSE (processor.preparedOnce.load());
    EXPECT_FALSE (processor.prepared);
    EXPECT_FALSE (processor.needsRepaint.load());
    EXPECT_TRUE (processor.isAActive.load());
    EXPECT_FALSE (processor.flushRequested.load());
    EXPECT_FALSE (processor.spreadHeld.load());
    EXPECT_EQ (processor.currentMode.load(), 1);
    EXPECT_EQ (processor.editorWidth.load(), 880);
    EXPECT_EQ (processor.presetIdA, 1);
    EXPECT_EQ (processor.presetIdB, 1);
    EXPECT_EQ (processor.presetNameA, "-init-");
    EXPECT_EQ (processor.presetNameB, "-init-");
    EXPECT_TRUE (processor.presetPathA.isEmpty());
    EXPECT_TRUE (processor.presetPathB.isEmpty());
    EXPECT_FALSE (processor.lockDryWet.load());
    EXPECT_EQ (processor.meterLevelL.load(), 0.0f);
    EXPECT_EQ (processor.meterLevelR.load(), 0.0f);
    EXPECT_EQ (processor.sampleRate, 44100.0f);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Params");

    // Both slots hold the defaults of the sound parameters.
    const auto& ids = OstinelAudioProcessor::getSoundParameterIDs();
    for (const auto* slot : { &processor.presetParamsA, &processor.presetParamsB })
    {
        // The order here must follow getSoundParameterIDs entry for entry; integer fields are cast
        // to float and booleans become 1 or 0 so every value compares against the float parameter.
        const float floats[] = { slot->tape, slot->diffAmt, slot->diffSize, slot->duck, slot->duckAttack,
                                 slot->duckRelease, slot->feedback, slot->modAmt, slot->modRate, slot->timeMs,
                                 slot->dry, slot->wet, slot->distortion, slot->lowCut, slot->highCut,
                                 slot->spread, slot->echoOffset,
                                 (float) slot->timeNrm, (float) slot->timeTrip, (float) slot->timeDot,
                                 (float) slot->mode, (float) slot->distFunction, (float) slot->diffQuality,
                                 slot->fdbFil ? 1.0f : 0.0f, slot->postDist ? 1.0f : 0.0f, slot->ms ? 1.0f : 0.0f,
                                 slot->nrm ? 1.0f : 0.0f, slot->trip ? 1.0f : 0.0f, slot->dot ? 1.0f : 0.0f,
                                 slot->pipo ? 1.0f : 0.0f, slot->mono ? 1.0f : 0.0f };
        // A count other than 31 stops the test, because the loop below indexes floats by position
        // in ids.
        ASSERT_EQ (ids.size(), 31);
        for (int i = 0; i < ids.size(); ++i)
        {
            SCOPED_TRACE (ids[i].toStdString());
            EXPECT_FLOAT_EQ (floats[i], tavrel::test::getParameter (processor.apvts, ids[i]));
        }
    }
}

TEST (Processor, ResetBeforePrepareLeavesItUnprepared)
{
    OstinelAudioProcessor processor;
    // Called with no prepareToPlay first; neither call may set prepared or suspend the processor.
    processor.reset();
    processor.releaseResources();
    EXPECT_FALSE (processor.prepared);
    EXPECT_FALSE (processor.preparedOnce.load());
    EXPECT_FALSE (processor.isSuspended());
}
