#pragma once

#include <JuceHeader.h>

#include <iterator>

#include "Crossfade.h"
#include "DelayMode.h"
#include "Diffusion.h"
#include "EnvelopeFollower.h"
#include "Filters.h"
#include "LiveParams.h"
#include "Modulation.h"
#include "ParamRamp.h"
#include "PeakDetector.h"
#include "ReverseBuffer.h"
#include "TapeState.h"
#include "Waveshaper.h"

/** What the voice carries from one sample to the next, and from block to block, for one channel. */
struct VoiceChannelState
{
    float input = 0.0f;          // input after pre-distortion and the input filters
    float wet = 0.0f;            // the echo as it passes the stages of the voice
    float feedbackOut = 0.0f;    // written into the main line this sample
    float reversed = 0.0f;       // the reverse line's output this sample
    float spreadAmount = 0.0f;   // this channel's share of the spread, 0 to 1
    float spreadOffset = 0.0f;   // extra read delay, samples
    float mixOut = 0.0f;         // dry/wet mix after its glide

    Crossfade feedbackFade;
    Crossfade mixFade;
};

/** What the voice carries from one sample to the next, and from block to block, for both channels:
    the ramps, the generators and the last positions. The filters, followers, lines and diffusers
    carry state too, which the voice works on in forms of its own. */
struct VoiceState
{
    ParamRamp delayTimeRamp;
    ParamRamp diffAmtRamp;
    ParamRamp diffSizeRamp;
    ParamRamp modAmtRamp;
    ParamRamp distortionRamp;
    ParamRamp spreadRamp;
    ParamRamp feedbackRamp;
    ParamRamp duckRamp;
    ParamRamp dryRamp;
    ParamRamp wetRamp;
    ParamRamp lowCutRamp;
    ParamRamp highCutRamp;
    ParamRamp tapeRamp;

    TapeState tapeState;
    Modulation lfo;

    bool chaosFalling = false;
    float chaosOffset = 0.0f;

    float readPosition = 0.0f;
    float reverseOffset = 0.0f;
    float tapeOffset = 0.0f;
    float modFactor = 0.0f;
    float duckDepth = 0.0f;

    /** True while every ramp rests on its goal for the block's parameters. */
    bool rampsRest (const LiveParams& params) const noexcept;
};

/** One of the engine's parameter ramps: which it is, the value it glides to and how long a glide takes.
    Every block sets its step from the distance left: |goal - current| / (glide x sample rate). */
struct RampRule
{
    ParamRamp VoiceState::*ramp;
    float LiveParams::*goal;   // null for a ramp that follows its own target, which the block's start works out
    float glideSeconds;

    /** The value the ramp glides to in this block. */
    float goalIn (const VoiceState& state, const LiveParams& params) const noexcept
    {
        return goal != nullptr ? params.*goal : (state.*ramp).target;
    }
};

/** Every ramp of the engine, in the order the voice moves them side by side: the ones its passes read at
    every sample first, then those that count once per block (the feedback gains and the cut filters'
    coefficients follow them). */
inline constexpr RampRule voiceRamps[] = {
    { &VoiceState::delayTimeRamp, nullptr, 0.3f },   // the delay time in samples
    { &VoiceState::modAmtRamp, nullptr, 0.01f },     // "modAmt" x 0.0025
    { &VoiceState::diffAmtRamp, &LiveParams::diffAmt, 0.01f },
    { &VoiceState::diffSizeRamp, &LiveParams::diffSize, 0.3f },
    { &VoiceState::distortionRamp, &LiveParams::distortion, 0.01f },
    { &VoiceState::spreadRamp, &LiveParams::spread, 0.01f },
    { &VoiceState::duckRamp, &LiveParams::duck, 0.01f },
    { &VoiceState::tapeRamp, &LiveParams::tape, 0.01f },
    { &VoiceState::dryRamp, &LiveParams::dry, 0.01f },
    { &VoiceState::wetRamp, &LiveParams::wet, 0.01f },
    { &VoiceState::feedbackRamp, &LiveParams::feedback, 0.3f },
    { &VoiceState::lowCutRamp, &LiveParams::lowCut, 0.05f },
    { &VoiceState::highCutRamp, &LiveParams::highCut, 0.05f },
};

inline constexpr int numVoiceRamps = static_cast<int> (std::size (voiceRamps));

/** Where a ramp stands in voiceRamps; for constant expressions only, where a ramp missing from the table
    stops the compilation. */
constexpr int voiceRampIndex (ParamRamp VoiceState::*ramp) noexcept
{
    auto i = 0;

    while (voiceRamps[i].ramp != ramp)
        ++i;

    return i;
}

inline bool VoiceState::rampsRest (const LiveParams& params) const noexcept
{
    for (const auto& rule : voiceRamps)
        if (! (this->*rule.ramp).restsOn (rule.goalIn (*this, params)))
            return false;

    return true;
}

/**
    The delay engine: two main lines, the per-channel state, the cut filters, tape wow and flutter,
    the distortion curves, the modulation LFO and the smoothing ramps.

    All state is plain data owned by value. What the voice carries from sample to sample is gathered
    in VoiceState and VoiceChannelState, which the voice copies out whole at the start of a block and
    back at its end. The diffusers and the reverse lines keep pointers into this object, so it can be
    neither copied nor moved.
*/
class Delay : public VoiceState
{
public:
    /** Everything one channel of the engine keeps. */
    struct ChannelVars : VoiceChannelState
    {
        float feedbackGain = 0.0f;   // fixed for a block
        float* output = nullptr;     // this channel's samples in the host buffer

        EnvelopeFollower follower;
        Diffusion diffusion;
        Diffusion reverseDiffusion;
        ReverseBuffer reverseLine;
    };

    /** The low cut (a high-pass) and the high cut (a low-pass) of one signal path. */
    struct AllFilters
    {
        Filters lowCutFilter { Filters::highPass };
        Filters highCutFilter { Filters::lowPass };
    };

    explicit Delay (const LiveParams* liveParams);

    Delay (const Delay&) = delete;
    Delay (Delay&&) = delete;
    Delay& operator= (const Delay&) = delete;
    Delay& operator= (Delay&&) = delete;

    /** Sizes and resets everything for a sample rate. Allocates; never call while processing. */
    void prepare (float newSampleRate, int numOutputChannels);

    /** Silences every line without touching timing state. O(1), real-time safe. */
    void flushAllBuffers() noexcept;

    /** The block-rate work: tempo, modes, targets, ramp steps, coefficients and feedback gains. The
        position's tempo must be finite and positive. */
    void beginBlock (juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept;

    /** Runs the voice over every sample of the buffer, in place, feeding the two meters. */
    void processSamples (juce::AudioBuffer<float>& buffer, bool bypassAll,
                         PeakDetector& peakL, std::atomic<float>& levelL,
                         PeakDetector& peakR, std::atomic<float>& levelR) noexcept;

    /** The sync length in samples before truncation, for the block's note value and flags. */
    float syncLength() const noexcept;

    KV::CircularBuffer<float> lineL, lineR;
    juce::NormalisableRange<float> timeRange { 0.0f, 1000.0f, 0.0f, 1.0f, false };

    ChannelVars channelL, channelR;

    const LiveParams* params;

    float sampleRate = 44100.0f;
    float samplesPerMs = 0.0f;
    float samplesPerBar = 0.0f;
    int numChannels = 0;
    float chaosRange = 0.0f;

    AllFilters inputFilters;
    AllFilters feedbackFilters;
    AllFilters reverseFilters;

    Waveshaper waveshaper;

    bool wasPlaying = false;
    bool distortionOn = false;
    bool lastPostDist = false;
    bool diffusionOn = false;
    bool reverseForward = false;
    bool reversedFeed = false;
    bool chaosOn = false;
    bool reverseOn = false;

    float chaosLocked = 0.0f;
};
