#pragma once

#include "KvTestHelpers.h"

namespace kvtest
{

/** A preset browser over the plug-in's parameters, in a HOME of its own, with the slot's variables and
    the after-load callback observable. The browser is built by makeBrowser(), after the files a test needs. */
class KvPresetBrowser : public ::testing::Test
{
protected:
    void TearDown() override { browser.reset(); }

    /** Without its timer unless asked: tests of the marker call timerCallback themselves, so a tick
        during a test's message pumping cannot add a "*" the test did not ask for. */
    KV::PresetSelector& makeBrowser (bool keepTimerRunning = false)
    {
        browser.reset();
        browser = std::make_unique<KV::PresetSelector> ("Tavrel", host.apvts, ids, presetName, presetPath, presetId,
                                                        "1.2.1", [this] { ++loads; }, "preset_");
        browser->setPrompts (std::make_unique<RecordingPrompts> (prompts));
        browser->setStateLock (&stateLock);
        browser->setBounds (0, 0, 429, 26);

        if (! keepTimerRunning)
            browser->stopTimer();

        return *browser;
    }

    juce::File presets() const { return home.presetFolder(); }

    juce::File addPreset (const juce::String& relativePath, const std::map<juce::String, juce::String>& values = {},
                          const juce::String& tag = "xmlToSave")
    {
        return writePreset (presets().getChildFile (relativePath), values, tag);
    }

    /** Chooses a menu number as a click in the menu does, and lets the choice arrive. */
    void choose (int id)
    {
        browser->presetBox.setSelectedId (id);
        pumpMessages();
    }

    float param (const juce::String& id) { return getParameter (host.apvts, id); }
    void set (const juce::String& id, float value) { setParameter (host.apvts, id, value); }

    /** The menu as "id:text" items, submenus as "[title: ...]". */
    juce::String describeMenu() const
    {
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (*browser->presetBox.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                juce::StringArray inner;
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                    inner.add (juce::String (sub.getItem().itemID) + ":" + sub.getItem().text);
                parts.add ("[" + item.text + ": " + inner.joinIntoString (" ") + "]");
            }
            else
            {
                parts.add (juce::String (item.itemID) + ":" + item.text);
            }
        }

        return parts.joinIntoString (" ");
    }

    ScopedTestHome home;
    ParameterHost host;
    std::vector<juce::String> ids = soundParameterIds();
    juce::String presetName { "-init-" };
    juce::String presetPath;
    int presetId = 1;
    juce::CriticalSection stateLock; // as the processor guards the three variables against the host's threads
    int loads = 0;
    std::shared_ptr<RecordingPrompts::Log> prompts = std::make_shared<RecordingPrompts::Log>();
    std::unique_ptr<KV::PresetSelector> browser;
};

} // namespace kvtest
