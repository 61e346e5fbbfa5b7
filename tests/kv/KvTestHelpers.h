#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "BareProcessor.h"
#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <cstdlib>
#include <map>

namespace kvtest
{

/** Gives one test a fresh HOME of its own below the run's temporary HOME, so the preset folder
    (~/.config/Korvane/Tavrel/Presets on Linux) starts empty; puts the old HOME back afterwards. */
class ScopedTestHome
{
public:
    ScopedTestHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto name = info != nullptr ? juce::String (info->test_suite_name()) + "-" + info->name() : juce::String ("kv");

        dir = juce::File (previous).getChildFile ("kv-homes")
                  .getNonexistentChildFile (juce::File::createLegalFileName (name.replaceCharacter ('/', '-')), {}, false);
        dir.createDirectory();
        ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTestHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        dir.deleteRecursively();
    }

    juce::File presetFolder() const { return dir.getChildFile (".config/Korvane/Tavrel/Presets"); }

    juce::String previous;
    juce::File dir;
};

/** A bare processor that only carries the plug-in's parameter tree. */
class ParameterHost : public BareProcessor
{
public:
    ParameterHost() : apvts (*this, nullptr, "Params", OstinelAudioProcessor::createParamLayout()) {}

    const juce::String getName() const override { return "ParameterHost"; }

    juce::AudioProcessorValueTreeState apvts;
};

/** The 31 sound parameters, in file order, as the top bar hands them to its browsers. */
inline std::vector<juce::String> soundParameterIds()
{
    return { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback", "modAmt", "modRate",
             "timeMs", "dry", "wet", "distortion", "lowCut", "highCut", "spread", "echoOffset", "timeNrm",
             "timeTrip", "timeDot", "mode", "distFunction", "diffQuality", "fdbFil", "postDist", "ms", "nrm",
             "trip", "dot", "pipo", "mono" };
}

/** Records what the browser would show the user, and answers replace questions with `answer`. */
class RecordingPrompts : public KV::PresetPrompts
{
public:
    struct Log
    {
        juce::StringArray errors;
        juce::Array<juce::File> replaceQuestions;
        bool answer = false;
    };

    explicit RecordingPrompts (std::shared_ptr<Log> l) : log (std::move (l)) {}

    void showError (const juce::String& title, const juce::String& message) override
    {
        log->errors.add (title + ": " + message);
    }

    void confirmReplace (const juce::File& file, std::function<void (bool)> onAnswer) override
    {
        log->replaceQuestions.add (file);
        onAnswer (log->answer);
    }

    std::shared_ptr<Log> log;
};

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Lets queued messages (asynchronous change notifications) run. */
inline void pumpMessages (int ms = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plain)
{
    auto* param = apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

inline float getParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    return apvts.getRawParameterValue (id)->load();
}

inline float getDefault (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    auto* param = apvts.getParameter (id);
    return param->convertFrom0to1 (param->getDefaultValue());
}

/** Writes a preset file with the given attributes (names without prefix get "preset_" put before them). */
inline juce::File writePreset (const juce::File& file, const std::map<juce::String, juce::String>& values,
                               const juce::String& tag = "xmlToSave")
{
    file.getParentDirectory().createDirectory();
    juce::XmlElement xml (tag);

    for (const auto& [id, value] : values)
        xml.setAttribute ("preset_" + id, value);

    xml.writeTo (file);
    return file;
}

} // namespace kvtest
