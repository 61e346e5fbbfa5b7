#pragma once

namespace KV
{

/** Preset browser: a drop-down of the preset files by category with "-init-" on top, previous/next arrows over
    the box's right end and a save button. It shows "*" after the name while the preset parameters differ from
    the preset last loaded or saved.

    The slot's preset name, number and file path are lent by the owner, who stores them with the host state
    and calls initialize() once they have been restored. Numbers: 1 is "-init-", 2 and up are the menu's
    preset files in menu order, 0 is nothing. Everything runs on the message thread.
*/
class PresetSelector : public juce::Component,
                       public juce::Timer
{
public:
    PresetSelector (const juce::String& pluginName,
                    juce::AudioProcessorValueTreeState& valueTreeState,
                    const std::vector<juce::String>& paramIds,
                    juce::String& presetName,
                    juce::String& presetPath,
                    int& presetId,
                    const juce::String& pluginVersion,
                    std::function<void()> onPresetLoaded,
                    const juce::String& attributePrefix);
    ~PresetSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Applies a preset element to the parameters, leaving those in lockedParams alone, then refreshes the
        shown name. Missing or non-finite values take the parameter's default; values are clamped to range. */
    virtual void loadParamsFromXML (const juce::XmlElement& preset);

    /** Every 100 ms: adds or removes the "*" marker. */
    void timerCallback() override;

    /** Re-links the browser to the stored preset (by path, else by number) without touching any parameter. */
    void initialize();

    /** Adds or removes the "*" marker on the preset name and shows the name, shortened to fit the box. */
    void updatePresetName (bool addStar, bool removeStar);

    /** Rebuilds the menu from the preset folder and moves the slot's number along with the loaded file
        (number 1 when the file is no longer in the menu). */
    void updatePresetsList();

    /** What the arrow buttons do: choose the previous or next preset, wrapping around and skipping "-init-".
        A preset that fails to load is stepped over, and the failures are shown once. */
    void selectPreviousPreset();
    void selectNextPreset();

    /** The numbers the arrows step to from current, with numItems items ("-init-" and the presets). */
    static int getPreviousPresetId (int current, int numItems) noexcept;
    static int getNextPresetId (int current, int numItems) noexcept;

    /** Opens the save dialog (what the save button does). */
    void launchSaveDialog();

    /** Saves under the file chosen in the save dialog: appends the preset extension when the name lacks it
        and asks before replacing a file the dialog could not warn about. An empty file does nothing. */
    void saveAs (const juce::File& chosenFile);

    /** Writes the current preset parameters to the file and re-links the browser to it when it is in the
        menu. On failure the user is told, nothing changes and false is returned. */
    bool savePresetToFile (const juce::File& file);

    /** Replaces how failures and questions reach the user (alert windows by default). */
    void setPrompts (std::unique_ptr<PresetPrompts> newPrompts);

    /** How a preset's values reach the parameters: (parameter, value from 0 to 1) for each. */
    using ParameterValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;
    using ParameterWriter = std::function<void (const ParameterValues&)>;

    /** Replaces how a loaded preset (or "-init-") reaches the parameters. By default each parameter is set
        and its listeners and the host are told, one after the other; an owner may set them all at once. */
    void setParameterWriter (ParameterWriter writer)    { parameterWriter = std::move (writer); }

    /** The lock with which the owner guards the lent name, path and number against its other threads
        (the host's state calls); the browser holds it only while it reads or changes them, never while
        it sets parameters (which notifies the host). nullptr for none. */
    void setStateLock (const juce::CriticalSection* lock) noexcept   { stateLock = lock; }

    const juce::File& getPresetFolder() const noexcept             { return presetFolder; }
    const juce::File& getUserFolder() const noexcept               { return userFolder; }
    const juce::String& getPresetExtension() const noexcept        { return presetExtension; }

    /** The preset last loaded or saved, without attributes for "-init-" (all defaults). */
    const juce::XmlElement& getLastLoadedPreset() const noexcept   { return lastLoadedPreset; }

    /** The file behind a menu number, as the menu was built; a default File for other numbers. */
    juce::File getMenuFile (int id) const;

    /** When the scan of the preset folder stopped early (see PresetFiles::ScanLimits), the menu ends with
        this item, and choosing it tells the user why presets are missing. */
    static constexpr int notAllListedId = -1;
    static constexpr const char* notAllListedText = "Not all presets listed...";

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    const std::vector<juce::String>& paramIds;

public:
    /** IDs that loading a preset file leaves untouched (the dry/wet lock); "-init-" resets them anyway. */
    std::vector<juce::String> lockedParams;

private:
    juce::String& presetName;
    juce::String& presetPath;
    juce::String pluginVersion;
    juce::String attributePrefix;
    juce::Rectangle<int> localArea, boxArea, saveArea;

public:
    juce::Colour textColour { 0xff0D0C0D };       // arrows, normal and mouse-over
    juce::Colour backgroundColour { 0xffF1F1F1 }; // kept for owners; not drawn here
    juce::Colour accentColour { 0xffBD3B3B };     // arrows, pressed

private:
    int& presetId;
    std::function<void()> onPresetLoaded;

public:
    float boxMarginRatio = 23.0f;
    float saveWidthRatio = 6.0f;
    float arrowsWidthRatio = 5.5f;
    float arrowsInsetRatio = 4.0f;
    float arrowsOffset = 0.0f; // pixels

    // looks before the controls that use them, so they outlive them
    SimpleDropdownLook dropdownLook;
    juce::ComboBox presetBox;
    SimpleButtonLook buttonLook;
    juce::TextButton saveButton;
    juce::ShapeButton prevPresetButton;
    juce::ShapeButton nextPresetButton;

private:
    juce::String presetFolderPath;
    juce::String presetExtension { ".kvpreset" };
    juce::File presetFolder;
    juce::File userFolder;
    juce::FileChooser fileChooser;
    juce::XmlElement lastLoadedPreset { "lastLoadedPreset" };

    std::vector<juce::File> menuFiles; // menuFiles[i] is the file behind number i + 2
    juce::StringArray whyPresetsAreMissing; // from the last scan; empty when it was complete
    std::unique_ptr<PresetPrompts> prompts;
    bool handlingChoice = false;
    bool saveDialogOpen = false;
    const juce::CriticalSection* stateLock = nullptr;
    ParameterWriter parameterWriter;

    struct ScopedStateLock
    {
        explicit ScopedStateLock (const juce::CriticalSection* l) : lock (l)  { if (lock != nullptr) lock->enter(); }
        ~ScopedStateLock()                                                     { if (lock != nullptr) lock->exit(); }
        const juce::CriticalSection* lock;
    };

    /** A step whose choice is on its way to the choice handler, so that a target that fails to load
        can be stepped over in the same direction. */
    struct Step
    {
        int target = 0;
        int direction = 0;
    };

    Step pendingStep;

    void buildMenu();
    void step (int direction);
    void presetChosen();
    bool applyChoice (int id, int direction);
    void resetToDefaults();
    int findInMenu (const juce::File& file) const;
    int getNumberOfMenuItems() const noexcept;
    static juce::String describeFailures (const juce::StringArray& failures);
    bool differsFromLastLoadedPreset() const;
    void writeParameters (const ParameterValues& values);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};

} // namespace KV
