#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tavrel::hosting
{
enum class Format { vst3, lv2 };

/** "VST3" or "LV2". */
juce::String nameOf (Format format);

/** The format a name stands for, in any case ("vst3", "LV2"); nothing for another name. */
std::optional<Format> formatNamed (const juce::String& name);

/** Where a plug-in's builds are: its VST3 bundle, and its LV2 bundle with the URI it has there. */
struct Bundles
{
    juce::String vst3, lv2, lv2Uri;
};

/** Tavrel's bundles, as built with this program. */
Bundles builtTavrel();

/** One plug-in found through JUCE's hosting of its format, as a host finds it. */
class HostedPlugin
{
public:
    /** identifier: the path of a VST3 bundle, or the URI of an LV2 plug-in. An LV2 bundle given is first
        linked into ~/.lv2, the one folder of the user's that JUCE's LV2 host searches (HOME is usually the
        program's own). */
    HostedPlugin (Format format, const juce::String& identifier, const juce::File& lv2Bundle = {});

    /** The plug-in in those bundles, in the given format. */
    HostedPlugin (Format format, const Bundles& bundles);

    /** Whether exactly one plug-in was found there. */
    bool isFound() const noexcept { return found; }

    /** Why the plug-in was not found, or why the last instance could not be made. */
    const juce::String& getError() const noexcept { return error; }

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** A new instance; nullptr when there is none, with getError() saying why. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    bool found = false;
    juce::String error;
};

/** The parameter a host shows under that name: a host sees names, and wrappers may list the parameters in
    another order (LV2) and add one of their own (a bypass). */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name);
} // namespace tavrel::hosting
