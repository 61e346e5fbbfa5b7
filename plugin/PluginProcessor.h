#pragma once

#include <JuceHeader.h>

#include "dsp/Delay.h"
#include "dsp/LiveParams.h"
#include "dsp/PeakDetector.h"
#include "state/SlotStateStore.h"

#include <array>

/** Tavrel's audio processor: owns the parameters, the delay engine, the split-testing slots and
    everything the editor and the preset browsers share with the engine. */
class OstinelAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              private juce::Timer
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

    /** Brings the parameters in line with the split-testing switches asked for so far: the slot switched to
        takes its record, but for the sound parameters written since it was asked for, and the slot left keeps
        the sound it had at that moment. "a" and "b" end opposite, and the host, the tree and the editor hear
        of each change. Does nothing off the message thread or from inside one of its own notifications; the
        processor's own timer calls it, the editor does right after a click, and a save on the message
        thread does first. */
    void applyPendingSlotSwitch();

    /** The 31 sound parameter IDs, "tape" to "mono", in parameter order. */
    static const juce::StringArray& getSoundParameterIDs();

    std::atomic<bool> preparedOnce { false };
    std::atomic<bool> needsRepaint { false };

    /** The two slots' records, as switches and restores leave them. Switches asked for and not yet carried
        out are kept apart (see SlotStateStore.h), so these are for reading; write a slot by switching to it. */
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

    static constexpr int numParameters = 34;
    static constexpr size_t aIndex = 31, bIndex = 32; // the sound parameters come first
    using PlainValues = std::array<float, numParameters>;

    /** Where the parameter with this ID stands in parameter order; -1 for no parameter of ours. */
    int parameterIndex (const juce::String& id) const noexcept;

    /** The value every parameter holds now, in its own units, in parameter order. */
    PlainValues currentValues() const;

    /** Which parameters are announced after a write, besides those it changed. */
    enum class Tell { changed, sound, all };
    using Announcements = std::array<bool, numParameters>;

    /** Marks one write of the parameters as a whole (a switch or a restore), from before its first value is
        set until after its last announcement: the audio thread keeps its values meanwhile, and changes of
        "a" and "b" made on this thread are the write's own, not requests. */
    class WriteScope
    {
    public:
        explicit WriteScope (OstinelAudioProcessor& processor);
        ~WriteScope();

    private:
        OstinelAudioProcessor& processor;
        const OstinelAudioProcessor* const previousWriter;

        JUCE_DECLARE_NON_COPYABLE (WriteScope)
    };

    /** Sets every parameter to its value in values ("a" and "b" to name the live slot) without telling
        anyone and settles which slot is live. Returns the parameters to announce. Call it with slotLock
        held, inside a WriteScope. */
    Announcements setParametersQuietly (const PlainValues& values, bool aIsLive, Tell tell);

    /** Tells everyone (the host, the tree, the editor) of the parameters a write set. Call it after
        releasing slotLock, inside the same WriteScope: a host may save from inside a notification, and the
        save finds the whole write made. */
    void announce (const Announcements& which);

    /** Reads the block's parameter values for the engine. While a switch waits to be carried out, its
        sound is read from the slot state, so the switch is heard from the next block whether or not the
        message thread is running; while a write is under way, the last block's values stay. */
    void readLiveParams() noexcept;

    void timerCallback() override;

    static constexpr int slotA = SlotState::slotA, slotB = SlotState::slotB;
    static constexpr int numSound = SlotState::numSound;
    using Sound = SlotState::Sound;

    /** What the sound parameters play in this state: what was written since it was made, else its sound. */
    Sound soundOf (const SlotState& state) const noexcept;

    /** The value every parameter plays in this state, in its own units, in parameter order: the parameters
        themselves, but for the sound of a switch not yet carried out. */
    PlainValues playingValues (const SlotState& state) const;

    /** A change of "a" or "b" chose this slot. */
    void requestSlot (int slot) noexcept;

    /** Marks a sound parameter as written, with the request it follows. */
    void noteSoundWrite (int index, float value) noexcept;

    /** Hears every write of a sound parameter, "a" or "b", even one that leaves the value as it was (the
        tree's listeners hear only changes, but "a" set to 1 again chooses A again when B was chosen since). */
    struct WriteListener : juce::AudioProcessorParameter::Listener
    {
        explicit WriteListener (OstinelAudioProcessor& p) : processor (p) {}
        void parameterValueChanged (int index, float value) override { processor.parameterWritten (index, value); }
        void parameterGestureChanged (int, bool) override {}

        OstinelAudioProcessor& processor;
    };

    void parameterWritten (int index, float normalisedValue) noexcept;

    WriteListener writeListener { *this };

    // Taken by what changes or reads the slots as a whole: carrying a switch out, a state save and a
    // restore, each for a short while that takes no parameter's lock. Never on the audio thread, nor by a
    // parameter notification.
    juce::CriticalSection slotLock;

    // The writes under way in the low 32 bits, and a count that every write's start and end raise above
    // them: the audio thread keeps its values while a write is under way, and drops what it read if the
    // whole word moved meanwhile.
    std::atomic<std::uint64_t> parameterWrites { 0 };

    // The slots as the changes of "a" and "b" have left them; applyPendingSlotSwitch carries that into the
    // parameters.
    SlotStateStore slotState;
    std::atomic<std::uint32_t> requestEpoch { 0 };

    // For each sound parameter, the last value written to it (low 32 bits) and the request epoch it was
    // written under (high 32 bits).
    std::array<std::atomic<std::uint64_t>, numSound> lastWrites {};

    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<std::atomic<float>*, numParameters> treeValues {}; // what the tree and the engine last heard

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstinelAudioProcessor)
};
