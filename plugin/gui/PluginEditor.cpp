#include "PluginEditor.h"

#include "../PluginProcessor.h"
#include "Fonts.h"
#include "PluginColours.h"

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int refreshPeriodMs = 16;
    constexpr const char* widthKey = "width";

    /** The folder of the settings file. On Linux JUCE would put a folder name straight into the home
        folder, so there it is given as a path below the user's application-data folder (~/.config),
        where the preset folder lives too. */
    juce::String settingsFolderName()
    {
       #if JUCE_LINUX || JUCE_BSD
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        return appData.getChildFile ("Korvane").getRelativePathFrom (home);
       #else
        return "Korvane";
       #endif
    }
}

juce::PropertiesFile::Options OstinelAudioProcessorEditor::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tavrel";
    options.filenameSuffix = ".preferences";
    options.folderName = settingsFolderName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

EditorSettings OstinelAudioProcessorEditor::openSettings()
{
    auto options = getSettingsOptions();
    options.commonToAllUsers = false;
    const auto userFile = options.getDefaultFile();
    options.commonToAllUsers = true;
    const auto allUsersFile = options.getDefaultFile();

    return EditorSettings (userFile, allUsersFile);
}

int OstinelAudioProcessorEditor::widthFromStoredValue (const juce::String& storedValue)
{
    // A hand-edited or damaged file must not open a window of no size or of any size: anything that is
    // not a plain number falls back to the default, and numbers are kept within the resize limits.
    const auto text = storedValue.trim();

    if (text.isEmpty() || ! text.containsOnly ("+-.0123456789eE") || ! text.containsAnyOf ("0123456789"))
        return defaultWidth;

    const auto utf8 = text.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || std::isnan (value))
        return defaultWidth;

    return (int) juce::jlimit ((double) minimumWidth, (double) maximumWidth, value);
}

int OstinelAudioProcessorEditor::heightForWidth (int width) noexcept
{
    // A truncated height (880 x 586) is a hair wider than the ratio, and a host that fits the width to
    // the height then opens the window one pixel narrower (879) and stores that.
    return juce::roundToInt (width / aspectRatio);
}

OstinelAudioProcessorEditor::OstinelAudioProcessorEditor (OstinelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      settings (openSettings()),
      modeSelectBar (p),
      mainControls (p),
      titleBar (p),
      topBar (p),
      resetButtonLook (p),
      lockButtonLook (p),
      bypassAttachment (*p.apvts.getParameter ("bypassAll"),
                        [this] (float value)
                        {
                            bypassed = value != 0.0f;
                            repaint();
                        },
                        nullptr)
{
    // A settings file that cannot be read as one is left as it is, and the editor opens at the default width.
    savedWidth = widthFromStoredValue (settings.getValue (widthKey));
    repaint();

    addMouseListener (this, true);

    setResizable (true, true);

    if (auto* limits = getConstrainer())
    {
        limits->setFixedAspectRatio (aspectRatio);
        limits->setMinimumWidth (minimumWidth);
        limits->setMaximumWidth (maximumWidth);
    }

    setSize (savedWidth, heightForWidth (savedWidth));

    startTimer (refreshPeriodMs);

    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (descriptionLabel);
    updateColours();

    resetButton.setLookAndFeel (&resetButtonLook);
    resetButton.onClick = [this] { processor.flushRequested = true; };
    addAndMakeVisible (resetButton);
    resetButton.getProperties().set ("description", "Reset sound.");

    lockButton.setLookAndFeel (&lockButtonLook);
    lockButton.onClick = [this] { updateDryWetLocked (lockButton.getToggleState()); };
    addAndMakeVisible (lockButton);
    lockButton.getProperties().set ("description", "Lock \"Dry\" and \"Wet\" values for browsing presets.");

    addAndMakeVisible (modeSelectBar);
    addAndMakeVisible (mainControls);
    addAndMakeVisible (titleBar);
    addAndMakeVisible (topBar);

    setDescriptionForMode();

    bypassAttachment.sendInitialUpdate();
}

OstinelAudioProcessorEditor::~OstinelAudioProcessorEditor()
{
}

//==============================================================================
void OstinelAudioProcessorEditor::resized()
{
    settings.setValue (widthKey, juce::String (getWidth()));

    workArea = getLocalBounds();
    processor.editorWidth = workArea.getWidth();

    const auto fraction = [] (int size, float divisor) { return (int) ((float) size / divisor); };

    descriptionArea = workArea.removeFromBottom (fraction (workArea.getHeight(), 5.7f));
    modeSelectArea = descriptionArea.removeFromTop (fraction (descriptionArea.getHeight(), 2.4f));
    resetArea = descriptionArea.removeFromRight (fraction (descriptionArea.getWidth(), 15.0f));
    lockArea = descriptionArea.removeFromRight (resetArea.getWidth());
    mainControlsArea = workArea.removeFromBottom (fraction (workArea.getHeight(), 1.5f));
    titleBarArea = workArea.removeFromBottom (fraction (workArea.getHeight(), 1.8f));
    topBarArea = workArea;

    descriptionArea = descriptionArea.reduced (fraction (descriptionArea.getWidth(), 47.0f),
                                               fraction (descriptionArea.getHeight(), 10.0f));

    mainControlsArea = mainControlsArea.reduced (fraction (mainControlsArea.getWidth(), 39.0f),
                                                 fraction (mainControlsArea.getHeight(), 30.0f));
    mainControlsArea = mainControlsArea.translated (0, -fraction (mainControlsArea.getHeight(), 25.0f));

    titleBarArea = titleBarArea.reduced (fraction (titleBarArea.getWidth(), 60.0f), 0);
    topBarArea = topBarArea.reduced (0, fraction (topBarArea.getHeight(), 4.6f));

    const auto iconSize = fraction (resetArea.getHeight(), 2.5f);
    resetArea = resetArea.withSizeKeepingCentre (iconSize, iconSize);
    lockArea = lockArea.withSizeKeepingCentre (lockArea.getWidth(), iconSize).translated (iconSize / 2, 0);

    descriptionLabel.setFont (Fonts::getMainFont ((float) descriptionArea.getHeight() / 2.2f));

    descriptionLabel.setBounds (descriptionArea);
    modeSelectBar.setBounds (modeSelectArea);
    mainControls.setBounds (mainControlsArea);
    titleBar.setBounds (titleBarArea);
    topBar.setBounds (topBarArea);
    resetButton.setBounds (resetArea);
    lockButton.setBounds (lockArea);
}

void OstinelAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto scheme = PluginColours::getCurrentScheme (processor);

    g.fillAll (scheme.background);

    // The label is drawn after this, in the scheme of this paint.
    descriptionLabel.setColour (juce::Label::textColourId, scheme.text);
}

void OstinelAudioProcessorEditor::updateColours()
{
    descriptionLabel.setColour (juce::Label::textColourId, PluginColours::getCurrentScheme (processor).text);
    modeSelectBar.updateColours();
    titleBar.updateColours();
    topBar.updateColours();
}

void OstinelAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (! bypassed)
        return;

    const auto scheme = PluginColours::getCurrentScheme (processor);

    g.fillAll (scheme.background.withAlpha ((juce::uint8) 0x80));

    // The product name is the bypass switch, so it stays at full strength above the veil, exactly
    // where the title label draws it.
    const auto& titleRect = titleBar.titleRect;
    const juce::Rectangle<float> nameArea ((float) (titleBarArea.getX() + titleRect.getX()
                                                    + titleBar.titleLabel.getBorderSize().getLeft()),
                                           (float) (titleBarArea.getY() + titleRect.getY()),
                                           (float) titleRect.getWidth(),
                                           (float) titleRect.getHeight());

    g.setFont (titleBar.titleFont);
    g.setColour (scheme.text);
    g.drawText ("Tavrel", nameArea, juce::Justification::centredLeft, true);
}

//==============================================================================
void OstinelAudioProcessorEditor::timerCallback()
{
    mainControls.leftMeter.setLevel (processor.meterLevelL.load());
    mainControls.rightMeter.setLevel (processor.meterLevelR.load());

    if (! presetsInitialised && processor.preparedOnce)
    {
        topBar.presetSelectorA.initialize();
        topBar.presetSelectorB.initialize();

        const bool locked = processor.lockDryWet;
        lockButton.setToggleState (locked, juce::dontSendNotification);
        updateDryWetLocked (locked);

        presetsInitialised = true;
    }
    else if (presetsInitialised && lockButton.getToggleState() != processor.lockDryWet)
    {
        // The host restored a state while the window was open: follow its lock.
        const bool locked = processor.lockDryWet;
        lockButton.setToggleState (locked, juce::dontSendNotification);
        updateDryWetLocked (locked);
    }

    // A restored state can change the live slot without touching "a" or "b" in a way the buttons see.
    if (topBar.showLiveSlotsPresetSelector())
        repaint();

    // A change of mode or slot: the whole window is drawn again in the new scheme.
    if (processor.needsRepaint.exchange (false))
    {
        updateColours();
        repaint();
    }
}

void OstinelAudioProcessorEditor::updateDryWetLocked (bool locked)
{
    processor.lockDryWet = locked;

    if (locked)
    {
        topBar.presetSelectorA.lockedParams = dryWetIds;
        topBar.presetSelectorB.lockedParams = dryWetIds;
    }
    else
    {
        topBar.presetSelectorA.lockedParams.clear();
        topBar.presetSelectorB.lockedParams.clear();
    }
}

//==============================================================================
void OstinelAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr && e.eventComponent->getComponentID() == "Spread")
        processor.spreadHeld = true;
}

void OstinelAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    processor.spreadHeld = false;
}
