#pragma once

#include <JuceHeader.h>

#include "dsp/Delay.h"
#include "dsp/LiveParams.h"
#include "dsp/PeakDetector.h"
#include "state/SlotPreset.h"
#include "state/SplitTestingSlots.h"

/** Tavrel's audio processor: owns the parameters, the delay engine, the split-testing slots and
    everything the editor and the preset browsers share with the engine. */
class OstinelAudioProcessor : public juce::AudioProcessor
{
public:
    /** One split-testing slot: the 31 sound parameters, in parameter order, in their own units. */
    using PresetParams = ::PresetParams;

    /** A plug-in parameter that reports itself as a meta parameter: the shared module's. */
    template <typename ParameterType>
    using MetaParameter = KV::MetaParameter<ParameterType>;

    OstinelAudioProcessor();
    ~OstinelAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock; // single precision only; JUCE's double version stays

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Builds the 34 parameters in the order the host sees them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParamLayout();

    /** Copies the live sound parameters into a slot record. */
    void savePresetParams (PresetParams& params);
    /** Writes a slot record into the live sound parameters at once; the host hears of it afterwards. */
    void setPresetParams (const PresetParams& params);
    /** Sets one parameter from a value in its own units and notifies the host. */
    void setParamValue (const juce::String& parameterID, float value);
    /** Gives every sound parameter but dry and wet a random value, all at once. */
    void randomizeParameters();

    /** Sets several parameters at once (each to a value from 0 to 1), as loading a preset does; the host
        hears of them afterwards. */
    void setParameterValues (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& normalisedValues);

    /** Tells the host and the editor of every parameter set at once since they last heard of it. Does
        nothing off the message thread, or inside a parameter notification there; the processor does it
        every 20 ms by itself. */
    void tellChanges();

    /** The 31 sound parameter IDs, "tape" to "mono", in parameter order. */
    static const juce::StringArray& getSoundParameterIDs();

    std::atomic<bool> preparedOnce { false };
    std::atomic<bool> needsRepaint { false };

    std::atomic<bool> isAActive { true };
    std::atomic<bool> flushRequested { false };

    juce::Random random;

    juce::AudioProcessorValueTreeState apvts;

    std::atomic<bool> spreadHeld { false };
    std::atomic<int> currentMode { 1 };
    std::atomic<int> editorWidth { 880 };

    /** Guards the six preset members below: the host's state calls write them on the host's thread while the
        preset browsers use them on the message thread. Never taken on the audio thread. */
    juce::CriticalSection presetLock;
    int presetIdA = SlotPreset::initNumber, presetIdB = SlotPreset::initNumber;
    juce::String presetNameA { SlotPreset::initName }, presetNameB { SlotPreset::initName };
    juce::String presetPathA, presetPathB;

    std::atomic<bool> lockDryWet { false };

    PeakDetector peakDetectorL, peakDetectorR;
    std::atomic<float> meterLevelL { 0.0f }, meterLevelR { 0.0f };

    float sampleRate = 44100.0f;
    bool prepared = false;

    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

    Delay delay { &liveParams };
    LiveParams liveParams;

    /** The two split-testing slots, and the telling of what is set at once. Declared after everything a
        telling (or a host inside its notifications) may touch, so it stops telling before any of it goes. */
    SplitTestingSlots slots { *this, { isAActive, needsRepaint, currentMode } };

    /** The slots' records: the one of the slot that is not live holds its sound. Written by switches and
        restores only. */
    const PresetParams& presetParamsA = slots.record (true);
    const PresetParams& presetParamsB = slots.record (false);

private:
    /** Reads the block's parameter values for the engine; while values are being set at once, the last
        block's stay, for one block at most. */
    void readLiveParams() noexcept;

    bool keptLastBlock = false; // audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstinelAudioProcessor)
};
