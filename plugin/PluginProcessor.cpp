#include "PluginProcessor.h"

#include "gui/PluginEditor.h"

OstinelAudioProcessor::OstinelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Params", createParamLayout())
{
    // The snapshot finds its parameters by name here, so that no block has to. The slots hear every write
    // of "a", "b" and "mode" themselves.
    liveParams.bind (apvts);
}

OstinelAudioProcessor::~OstinelAudioProcessor()
{
    // Some wrappers destroy the processor on a host's thread. The parameter tree runs a timer of its own on
    // the message thread, which the tree's destructor stops without waiting for a call under way. It is
    // stopped here, before anything goes, and a flush of the tree under way is waited for (the tree's copy
    // takes the same lock): this waits for nothing the message thread has yet to do, so it cannot hang on
    // a message loop that nobody runs or on a message thread that waits for this one. The slots' own
    // telling stops as they go.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
    {
        // The tree keeps its timer as a private base; a C-style cast is the one way to reach it.
        ((juce::Timer&) apvts).stopTimer();
        apvts.copyState();
    }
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
    // The editor opens with the controls as the host has been told; on another thread they follow when
    // the message thread next tells.
    tellChanges();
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
