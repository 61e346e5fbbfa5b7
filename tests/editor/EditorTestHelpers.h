#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "TestHelpers.h"
#include "gui/PluginColours.h"
#include "gui/PluginEditor.h"

namespace tavrel::test
{
/** The settings file the editor keeps its width in (below ~/.config on Linux). */
inline juce::File editorSettingsFile()
{
    auto options = OstinelAudioProcessorEditor::getSettingsOptions();
    options.commonToAllUsers = false;
    return options.getDefaultFile();
}

/** Stores a raw "width" text in the editor settings file, as a hand edit or an older version might. */
inline void storeWidthText (const juce::String& text)
{
    auto options = OstinelAudioProcessorEditor::getSettingsOptions();
    options.commonToAllUsers = false;
    juce::PropertiesFile file (options);
    file.setValue ("width", text);
    file.saveIfNeeded();
}

/** The "width" text the settings file holds now, read afresh from disk. */
inline juce::String storedWidthText()
{
    auto options = OstinelAudioProcessorEditor::getSettingsOptions();
    options.commonToAllUsers = false;
    juce::PropertiesFile file (options);
    return file.getValue ("width");
}

/** The window height that goes with a width: the 1.5 ratio to the nearest whole pixel. */
inline int nearestHeight (int width)
{
    return juce::roundToInt (width / 1.5);
}

/** A mouse event over a component, for calling the editor's mouse handlers directly. */
inline juce::MouseEvent mouseEventOver (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, {}, now, 1, false);
}

/** Lets queued messages (button clicks, asynchronous attachment updates) run. */
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A component with this ID somewhere below root, or nullptr. */
inline juce::Component* findByID (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findByID (*child, id))
            return found;

    return nullptr;
}

/** A processor with one editor that the test can close and reopen. Every test starts without a
    settings file. */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editorSettingsFile().deleteFile();
        openEditor();
    }

    void TearDown() override { editor.reset(); }

    void openEditor() { editor = std::make_unique<OstinelAudioProcessorEditor> (processor); }
    void closeEditor() { editor.reset(); }

    void prepare() { processor.prepareToPlay (48000.0, 512); }
    void tick() { editor->timerCallback(); }

    float param (const juce::String& id) { return getParameter (processor.apvts, id); }
    void setParam (const juce::String& id, float value) { setParameter (processor.apvts, id, value); }

    /** Changes "a" or "b" as a host does, then lets the message loop run until the processor has told the
        host and the editor of the switch ("a" and "b" opposite, naming the live slot, and its button lit). */
    void switchSlot (const juce::String& id, float value)
    {
        setParam (id, value);
        waitForSwitch();
    }

    void waitForSwitch()
    {
        const auto settled = [this]
        {
            const bool aLive = processor.isAActive;
            return param ("a") != param ("b") && aLive == (param ("a") != 0.0f)
                && (editor == nullptr || editor->topBar.aButton.getToggleState() == aLive);
        };

        for (int i = 0; i < 200 && ! settled(); ++i)
            pumpMessages (10);

        pumpMessages (10); // the asynchronous updates the last change queued
        ASSERT_TRUE (settled());
    }

    TopBar& topBar() { return editor->topBar; }

    OstinelAudioProcessor processor;
    std::unique_ptr<OstinelAudioProcessorEditor> editor;
};
} // namespace tavrel::test
