#pragma once

#include <JuceHeader.h>

namespace tavrel::test
{
/** A play head under the test's control. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    bool hasPosition = true;
    PositionInfo info;
};

/** Sets a parameter from a value in its own units, as the host would. */
inline void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float value)
{
    auto* param = apvts.getParameter (id);
    jassert (param != nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** A parameter's value in its own units, as it plays. */
inline float getParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    auto* param = apvts.getParameter (id);
    jassert (param != nullptr);
    return param->convertFrom0to1 (param->getValue());
}

/** Folder for files a person may want to look at or listen to after the run. */
inline juce::File outputDirectory()
{
    juce::File dir (TAVREL_TEST_OUTPUT_DIR);
    dir.createDirectory();
    return dir;
}
} // namespace tavrel::test
