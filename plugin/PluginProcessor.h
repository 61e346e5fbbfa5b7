#pragma once

#include <JuceHeader.h>

#include "dsp/Delay.h"
#include "dsp/LiveParams.h"
#include "dsp/PeakDetector.h"
#include "state/SeqLockedValue.h"

/** Tavrel's audio processor: owns the parameters, the delay engine, the split-testing slots and
    everything the editor and the preset browsers share with the engine. */
class OstinelAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** One split-testing slot: the 31 sound parameters, in parameter order, in their own units. */
    struct PresetParams
    {
        float tape, diffAmt, diffSize, duck, duckAttack, duckRelease, feedback, modAmt, modRate, timeMs,
              dry, wet, distortion, lowCut, highCut, spread, echoOffset;
        int timeNrm, timeTrip, timeDot, mode, distFunction, diffQuality;
        bool fdbFil, postDist, ms, nrm, trip, dot, pipo, mono;
    };

    /** A plug-in parameter that reports itself as a meta parameter. */
    template <typename ParameterType>
    class MetaParameter : public ParameterType
    {
    public:
        using ParameterType::ParameterType;

        bool isMetaParameter() const override { return true; }
    };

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

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Builds the 34 parameters in the order the host sees them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParamLayout();

    /** Copies the live sound parameters into a slot record. */
    void savePresetParams (PresetParams& params);
    /** Writes a slot record into the sound parameters, notifying the host. */
    void setPresetParams (const PresetParams& params);
    /** Sets one parameter from a value in its own units and notifies the host. */
    void setParamValue (const juce::String& parameterID, float value);
    /** Gives every sound parameter but dry and wet a random value. */
    void randomizeParameters();

    /** The 31 sound parameter IDs, "tape" to "mono", in parameter order. */
    static const juce::StringArray& getSoundParameterIDs();

    std::atomic<bool> preparedOnce { false };
    std::atomic<bool> needsRepaint { false };

    PresetParams presetParamsA;
    PresetParams presetParamsB;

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
    int presetIdA = 1, presetIdB = 1;
    juce::String presetNameA { "-init-" }, presetNameB { "-init-" };
    juce::String presetPathA, presetPathB;

    std::atomic<bool> lockDryWet { false };

    PeakDetector peakDetectorL, peakDetectorR;
    std::atomic<float> meterLevelL { 0.0f }, meterLevelR { 0.0f };

    float sampleRate = 44100.0f;
    bool prepared = false;

    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

    Delay delay { &liveParams };
    LiveParams liveParams;

private:
    static PresetParams defaultPresetParams();

    /** What the state save needs of the split-testing slots, taken as one: which slot is live and the
        waiting slot's record. */
    struct WaitingSlot
    {
        PresetParams record;
        bool aIsLive;
    };

    /** Publishes the waiting slot for the state save; called after every change of the slots. */
    void publishWaitingSlot() noexcept;

    /** Sets "a" or "b" to on or off, notifying the host, unless it already is. */
    static void setSwitch (juce::RangedAudioParameter& param, bool on);

    // An automated switch runs on the audio thread while the host may be saving the state on another.
    // The save reads this copy of the waiting record, which the switch writes without waiting, and takes
    // the parameters and the copy again if a switch ran meanwhile (the count is odd during a switch).
    SeqLockedValue<WaitingSlot> waitingSlot;
    std::atomic<std::uint32_t> slotSwitches { 0 };

    // While a restore applies its values, "a" and "b" swap nothing: the restore settles the slots itself.
    std::atomic<bool> restoringState { false };

    juce::RangedAudioParameter& aParam;
    juce::RangedAudioParameter& bParam;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstinelAudioProcessor)
};
