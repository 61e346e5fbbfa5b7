#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A host's transport playing at 120 BPM; the benchmark moves its position on with every block. */
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    RunningPlayHead()
    {
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (0);
    }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};
