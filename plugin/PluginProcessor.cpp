#include "PluginProcessor.h"

#include "gui/PluginEditor.h"
#include "state/SoundFields.h"

OstinelAudioProcessor::OstinelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetParamsA (defaultPresetParams()),
      presetParamsB (defaultPresetParams()),
      apvts (*this, nullptr, "Params", createParamLayout())
{
    // The parameters in the host's order, found once so that a switch or a restore searches for none.
    const auto& all = getParameters();
    jassert (all.size() == numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        parameters[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        treeValues[(size_t) i] = apvts.getRawParameterValue (parameters[(size_t) i]->paramID);
    }

    // The slots' records list the sound parameters in the same order, first.
    for (int i = 0; i < getSoundParameterIDs().size(); ++i)
        jassert (parameters[(size_t) i]->paramID == getSoundParameterIDs()[i]);

    // A is live and B waits, both with the defaults.
    SlotState initial;
    SoundFields::recordToValues (presetParamsB, initial.waiting);
    slotState.replace (initial);

    // Every write of a sound parameter is marked, so that a switch waiting to be carried out keeps it, and
    // every write of "a" or "b" asks for a switch.
    for (size_t i = 0; i <= bIndex; ++i)
        parameters[i]->addListener (&writeListener);

    // The snapshot finds its parameters by name here, so that no block has to.
    liveParams.bind (apvts);

    // Registered last, so no change made while constructing reaches parameterChanged. "a" and "b" are
    // heard through writeListener above.
    apvts.addParameterListener ("mode", this);

    // Switches asked for on any thread (a click, the host's automation) are carried into the parameters on
    // the message thread.
    startTimer (20);
}

OstinelAudioProcessor::~OstinelAudioProcessor()
{
    stopTimer();

    for (size_t i = 0; i <= bIndex; ++i)
        parameters[i]->removeListener (&writeListener);
}

OstinelAudioProcessor::PresetParams OstinelAudioProcessor::defaultPresetParams()
{
    PresetParams p;
    p.tape = 0.0f;
    p.diffAmt = 0.0f;
    p.diffSize = 0.0f;
    p.duck = 0.0f;
    p.duckAttack = 0.5f;
    p.duckRelease = 0.5f;
    p.feedback = 0.5f;
    p.modAmt = 0.0f;
    p.modRate = 0.0f;
    p.timeMs = 1.0f;
    p.dry = 1.0f;
    p.wet = 1.0f;
    p.distortion = 0.0f;
    p.lowCut = 20.0f;
    p.highCut = 20000.0f;
    p.spread = 0.0f;
    p.echoOffset = 0.0f;
    p.timeNrm = 0;
    p.timeTrip = 0;
    p.timeDot = 0;
    p.mode = 1;
    p.distFunction = 1;
    p.diffQuality = 8;
    p.fdbFil = false;
    p.postDist = false;
    p.ms = true;
    p.nrm = false;
    p.trip = false;
    p.dot = false;
    p.pipo = false;
    p.mono = false;
    return p;
}

const juce::String OstinelAudioProcessor::getName() const { return "Tavrel"; }

double OstinelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OstinelAudioProcessor::acceptsMidi() const { return false; }
bool OstinelAudioProcessor::producesMidi() const { return false; }
bool OstinelAudioProcessor::isMidiEffect() const { return false; }

void OstinelAudioProcessor::releaseResources()
{
    // A block in progress finishes first; none runs while the lines are cleared.
    suspendProcessing (true);
    delay.flushAllBuffers();
    suspendProcessing (false);
}

void OstinelAudioProcessor::reset()
{
    suspendProcessing (true);
    delay.flushAllBuffers();
    suspendProcessing (false);
}

juce::AudioProcessorEditor* OstinelAudioProcessor::createEditor()
{
    // On the message thread the editor opens with the switches asked for carried out, "a" and "b" opposite;
    // elsewhere they follow when the message thread next runs.
    applyPendingSlotSwitch();
    return new OstinelAudioProcessorEditor (*this);
}

bool OstinelAudioProcessor::hasEditor() const { return true; }

// Presets live in the editor's preset browsers, not in host programs.
int OstinelAudioProcessor::getNumPrograms() { return 1; }
int OstinelAudioProcessor::getCurrentProgram() { return 0; }
void OstinelAudioProcessor::setCurrentProgram (int) {}
const juce::String OstinelAudioProcessor::getProgramName (int) { return {}; }
void OstinelAudioProcessor::changeProgramName (int, const juce::String&) {}

bool OstinelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                       : layouts.outputBuses.getReference (0);
    const auto mainIn = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                     : layouts.inputBuses.getReference (0);

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    return mainIn == mainOut;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstinelAudioProcessor();
}
