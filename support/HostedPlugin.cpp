/*
 * Finds one build of a plug-in through JUCE's own VST3 or LV2 hosting and makes instances of it,
 * as a host would. A HostedPlugin is given a VST3 bundle path or an LV2 URI. For LV2 it may first
 * link the bundle into ~/.lv2. It keeps the plug-in's description only when exactly one plug-in
 * type is found there. createInstance then builds from that description with the format kept
 * alongside it, and error records why any step failed.
 */
#include "HostedPlugin.h"

namespace tavrel::hosting
{
juce::String nameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

// Matches each format's own name without regard to case, so "vst3" and "Vst3" both give
// Format::vst3.
std::optional<Format> formatNamed (const juce::String& name)
{
    for (const auto format : { Format::vst3, Format::lv2 })
        if (name.equalsIgnoreCase (nameOf (format)))
            return format;

    return std::nullopt;
}

Bundles builtTavrel()
{
    return { TAVREL_VST3_BUNDLE, TAVREL_LV2_BUNDLE, TAVREL_LV2_URI };
}

namespace
{
// Returns an empty string on success and a message otherwise, which the constructor tests with
// isNotEmpty().
juce::String linkIntoUserLv2Folder (const juce::File& bundle)
{
    if (! bundle.getChildFile ("manifest.ttl").existsAsFile())
        return "no LV2 manifest in " + bundle.getFullPathName();

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");

    if (! folder.createDirectory())
        return "cannot make " + folder.getFullPathName();

    // The true replaces an existing entry of that name, so a second run relinks instead of
    // failing.
    if (! bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true))
        return "cannot link " + bundle.getFullPathName() + " into " + folder.getFullPathName();

    return {};
}

std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}
} // namespace

HostedPlugin::HostedPlugin (Format f, const juce::String& identifier, const juce::File& lv2Bundle)
{
    // JUCE's LV2 host reads the folders when it is made, so the bundle is linked first.
    if (f == Format::lv2 && lv2Bundle != juce::File())
        if (error = linkIntoUserLv2Folder (lv2Bundle); error.isNotEmpty())
            return;

    format = makeFormat (f);
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, identifier);

    // Zero or several types both count as not found: found stays false and createInstance returns
    // nullptr.
    if (descriptions.size() != 1)
    {
        error = nameOf (f) + ": " + juce::String (descriptions.size()) + " plug-ins found at " + identifier;
        return;
    }

    description = *descriptions[0];
    found = true;
}

HostedPlugin::HostedPlugin (Format f, const Bundles& bundles)
    : HostedPlugin (f, f == Format::vst3 ? bundles.vst3 : bundles.lv2Uri,
                    f == Format::lv2 ? juce::File (bundles.lv2) : juce::File())
{
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::createInstance (double sampleRate, int blockSize)
{
    if (! found)
        return {};

    juce::String why;
    auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, why);

    // Cleared on success, so getError() speaks of the latest attempt.
    error = instance != nullptr ? juce::String() : description.pluginFormatName + ": " + why;

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    // Returns the first parameter whose name, cut to 100 characters, matches; nullptr when none
    // does.
    for (auto* p : processor.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}
} // namespace tavrel::hosting
