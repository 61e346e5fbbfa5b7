namespace KV
{

PresetSelector::PresetSelector (const juce::String& pluginName,
                                juce::AudioProcessorValueTreeState& vts,
                                const std::vector<juce::String>& ids,
                                juce::String& name,
                                juce::String& path,
                                int& id,
                                const juce::String& version,
                                std::function<void()> onLoaded,
                                const juce::String& prefix)
    : valueTreeState (vts),
      paramIds (ids),
      presetName (name),
      presetPath (path),
      pluginVersion (version),
      attributePrefix (prefix),
      presetId (id),
      onPresetLoaded (std::move (onLoaded)),
      dropdownLook (SimpleDropdownLook::Style::outline, juce::Justification::left, false),
      presetBox (juce::String()),
      prevPresetButton ("prevPresetButton", textColour, textColour, accentColour),
      nextPresetButton ("nextPresetButton", textColour, textColour, accentColour),
      presetFolderPath (PresetFiles::getPresetFolderPath (pluginName)),
      presetFolder (presetFolderPath),
      userFolder (presetFolderPath + "/User"),
      fileChooser ("Save preset", userFolder, "*" + presetExtension),
      prompts (std::make_unique<AlertWindowPresetPrompts> (this))
{
    // every choice reports through this callback
    jassert (onPresetLoaded != nullptr);

    userFolder.createDirectory(); // a failure is reported when the user tries to save

    saveButton.setButtonText ("Save");
    saveButton.setLookAndFeel (&buttonLook);
    saveButton.onClick = [this] { launchSaveDialog(); };

    juce::Path arrow;
    arrow.loadPathFromData (PathData::presetArrowsPathData, sizeof (PathData::presetArrowsPathData));
    nextPresetButton.setShape (arrow, false, true, false);
    arrow.applyTransform (juce::AffineTransform::rotation (3.14159f));
    prevPresetButton.setShape (arrow, false, true, false);
    prevPresetButton.onClick = [this] { selectPreviousPreset(); };
    nextPresetButton.onClick = [this] { selectNextPreset(); };

    presetBox.setLookAndFeel (&dropdownLook);
    updatePresetsList();
    presetBox.onChange = [this] { presetChosen(); };

    addAndMakeVisible (presetBox);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    startTimer (100);
}

PresetSelector::~PresetSelector() = default;

void PresetSelector::paint (juce::Graphics&) {}

void PresetSelector::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    localArea = { 0, 0, w, h };

    const auto s = juce::jmin (w, (int) ((float) w / saveWidthRatio));
    saveArea = localArea.removeFromRight (s);

    const auto m = (int) ((float) (w - s) / boxMarginRatio);
    boxArea = { m, 0, juce::jmax (w - s - 2 * m, 0), juce::jmax (h, 0) };

    presetBox.setBounds (boxArea);
    saveButton.setBounds (saveArea);

    const auto bw = boxArea.getWidth();
    const auto bh = boxArea.getHeight();
    auto t = juce::jmin (bw, (int) ((float) bw / arrowsWidthRatio));
    const auto v = (int) ((float) bh / arrowsInsetRatio);
    const auto x = boxArea.getX() + bw - t + (int) arrowsOffset;
    const auto y = boxArea.getY() + v;
    const auto arrowsHeight = juce::jmax (bh - 2 * v, 0);
    t = juce::jmax (t, 0);
    const auto half = juce::jmin (t, (int) ((float) t * 0.5f));

    prevPresetButton.setBounds (x, y, half, arrowsHeight);
    nextPresetButton.setBounds (x + half, y, t - half, arrowsHeight);

    updatePresetName (false, false);
}

void PresetSelector::loadParamsFromXML (const juce::XmlElement& preset)
{
    for (const auto& id : paramIds)
    {
        if (std::find (lockedParams.begin(), lockedParams.end(), id) != lockedParams.end())
            continue;

        auto* param = valueTreeState.getParameter (id);

        if (param == nullptr)
            continue;

        const auto defaultValue = param->convertFrom0to1 (param->getDefaultValue());
        const auto value = PresetFiles::readStoredValue (preset, attributePrefix + id, defaultValue);
        const auto normalised = param->convertTo0to1 (value);

        param->setValue (normalised);
        param->sendValueChangedMessageToListeners (normalised);
    }

    updatePresetName (false, false);
}

void PresetSelector::timerCallback()
{
    const ScopedStateLock locked (stateLock);

    if (differsFromLastLoadedPreset())
    {
        if (! presetName.endsWith ("*"))
            updatePresetName (true, false);
    }
    else if (presetName.endsWith ("*"))
    {
        updatePresetName (false, true);
    }
}

bool PresetSelector::differsFromLastLoadedPreset() const
{
    for (const auto& id : paramIds)
    {
        auto* param = valueTreeState.getParameter (id);
        auto* current = valueTreeState.getRawParameterValue (id);

        if (param == nullptr || current == nullptr)
            continue;

        const auto defaultValue = param->convertFrom0to1 (param->getDefaultValue());
        const auto stored = PresetFiles::readStoredValue (lastLoadedPreset, attributePrefix + id, defaultValue);

        // compare with what loading the stored value gives, so a value the range had to clamp or round
        // does not mark a freshly loaded preset as changed
        const auto loadable = param->convertFrom0to1 (param->convertTo0to1 (stored));

        if (std::abs (current->load() - loadable) > 0.001f)
            return true;
    }

    return false;
}

void PresetSelector::initialize()
{
    const ScopedStateLock locked (stateLock);

    updatePresetsList(); // numbers must match the menu as the folder is now

    const auto unlink = [this]
    {
        presetId = 1;
        lastLoadedPreset.removeAllAttributes();
    };

    if (presetId == 1)
    {
        presetName = "-init-";
        lastLoadedPreset.removeAllAttributes();
    }
    else if (presetPath.isNotEmpty())
    {
        const auto index = findInMenu (juce::File::createFileWithoutCheckingPath (presetPath));
        std::unique_ptr<juce::XmlElement> preset;

        if (index >= 0)
            preset = PresetFiles::readPresetFile (menuFiles[(size_t) index]);

        if (preset != nullptr)
        {
            presetId = index + 2;
            presetName = menuFiles[(size_t) index].getFileNameWithoutExtension();
            lastLoadedPreset = *preset;
        }
        else
        {
            unlink();
        }
    }
    else if (presetId > 1 && (size_t) (presetId - 2) < menuFiles.size())
    {
        const auto& file = menuFiles[(size_t) (presetId - 2)];
        std::unique_ptr<juce::XmlElement> preset;

        if (file.getFileNameWithoutExtension() == presetName)
            preset = PresetFiles::readPresetFile (file);

        if (preset != nullptr)
            lastLoadedPreset = *preset;
        else
            unlink();
    }
    else
    {
        unlink();
    }

    updatePresetName (false, false);
}

void PresetSelector::updatePresetName (bool addStar, bool removeStar)
{
    const ScopedStateLock locked (stateLock);

    if (addStar && ! presetName.endsWith ("*"))
        presetName << "*";

    if (removeStar && presetName.endsWith ("*"))
        presetName = presetName.dropLastCharacters (1);

    auto shown = presetName;
    dropdownLook.fitTextToWidth ((int) ((float) presetBox.getWidth() * 0.79f), dropdownLook.itemFont, shown);

    if (presetBox.getTextWhenNothingSelected() != shown)
    {
        presetBox.setTextWhenNothingSelected (shown);
        presetBox.repaint();
    }

    // Outside the choice handler a selection is always a choice whose notification is still on its way;
    // clearing it here would lose that choice, and the handler clears it anyway.
    if (handlingChoice || presetBox.getSelectedId() == 0)
        presetBox.setSelectedId (0, juce::sendNotificationAsync);
}

void PresetSelector::updatePresetsList()
{
    presetBox.clear (juce::dontSendNotification);
    menuFiles.clear();

    presetBox.addItem ("-init-", 1);

    auto nextId = 2;

    for (const auto& folder : PresetFiles::findCategoryFolders (presetFolder))
    {
        juce::PopupMenu category;
        category.setLookAndFeel (&dropdownLook);

        for (const auto& file : PresetFiles::findPresetFiles (folder, presetExtension))
        {
            category.addItem (nextId++, PresetFiles::getDisplayName (file, presetExtension));
            menuFiles.push_back (file);
        }

        presetBox.getRootMenu()->addSubMenu (PresetFiles::getDisplayName (folder, presetExtension), category, true);
    }
}

void PresetSelector::presetChosen()
{
    const auto id = presetBox.getSelectedId();

    if (id == 0)
        return;

    // the owner's callback runs without the state lock held
    if (applyChoice (id) && onPresetLoaded != nullptr)
        onPresetLoaded();
}

bool PresetSelector::applyChoice (int id)
{
    const ScopedStateLock locked (stateLock);
    const juce::ScopedValueSetter<bool> inHandler (handlingChoice, true);

    if (id == 1)
    {
        presetId = 1;
        presetName = presetBox.getText();
        resetToDefaults();
    }
    else
    {
        const auto file = getMenuFile (id);
        auto preset = PresetFiles::readPresetFile (file);

        if (preset == nullptr)
        {
            // the file changed since the menu was built: show the folder as it is now and load nothing
            const auto chosenName = presetBox.getText();
            const auto vanished = ! file.existsAsFile();

            updatePresetsList();
            updatePresetName (false, false);

            prompts->showError ("Preset not loaded",
                                "\"" + chosenName + "\" " + (vanished ? "no longer exists." : "could not be read."));
            return false;
        }

        presetId = id;
        presetName = presetBox.getText();
        presetPath = file.getFullPathName();
        lastLoadedPreset = *preset;
        loadParamsFromXML (*preset);
    }

    updatePresetName (false, false);
    return true;
}

void PresetSelector::resetToDefaults()
{
    // the locked parameters too: "-init-" is a full reset
    for (const auto& id : paramIds)
    {
        if (auto* param = valueTreeState.getParameter (id))
        {
            const auto value = param->getDefaultValue();
            param->setValue (value);
            param->sendValueChangedMessageToListeners (value);
        }
    }

    lastLoadedPreset.removeAllAttributes();
    presetPath = {};
}

int PresetSelector::getNextPresetId (int current, int numItems) noexcept
{
    if (current <= 0)
        return numItems;

    return current < numItems ? current + 1 : 2;
}

int PresetSelector::getPreviousPresetId (int current, int numItems) noexcept
{
    if (current < 3)
        return numItems;

    return current - 1 > numItems ? 2 : current - 1;
}

void PresetSelector::selectPreviousPreset()
{
    const ScopedStateLock locked (stateLock);

    presetBox.setSelectedId (getPreviousPresetId (presetId, presetBox.getNumItems()), juce::sendNotificationAsync);
}

void PresetSelector::selectNextPreset()
{
    const ScopedStateLock locked (stateLock);

    presetBox.setSelectedId (getNextPresetId (presetId, presetBox.getNumItems()), juce::sendNotificationAsync);
}

void PresetSelector::launchSaveDialog()
{
    if (saveDialogOpen)
        return;

    if (! userFolder.isDirectory())
    {
        const auto result = userFolder.createDirectory();

        if (result.failed())
        {
            prompts->showError ("Preset not saved",
                                "The preset folder " + userFolder.getFullPathName() + " could not be created: "
                                    + result.getErrorMessage());
            return;
        }
    }

    saveDialogOpen = true;

    const auto dialogFlags = juce::FileBrowserComponent::saveMode
                           | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser.launchAsync (dialogFlags, [safeThis = juce::Component::SafePointer<PresetSelector> (this)] (const juce::FileChooser& chooser)
    {
        if (auto* self = safeThis.getComponent())
        {
            self->saveDialogOpen = false;
            self->saveAs (chooser.getResult());
        }
    });
}

void PresetSelector::saveAs (const juce::File& chosenFile)
{
    if (chosenFile.getFullPathName().isEmpty())
        return; // cancelled

    const auto file = PresetFiles::withPresetExtension (chosenFile, presetExtension);

    // the dialog warned about the name as typed, not about the one with the extension added
    if (file != chosenFile && file.exists())
    {
        prompts->confirmReplace (file, [safeThis = juce::Component::SafePointer<PresetSelector> (this), file] (bool replace)
        {
            if (auto* self = safeThis.getComponent(); self != nullptr && replace)
                self->savePresetToFile (file);
        });
        return;
    }

    savePresetToFile (file);
}

bool PresetSelector::savePresetToFile (const juce::File& file)
{
    const ScopedStateLock locked (stateLock);

    juce::XmlElement preset ("xmlToSave");

    for (const auto& id : paramIds)
        if (auto* value = valueTreeState.getRawParameterValue (id))
            preset.setAttribute (attributePrefix + id, (double) value->load());

    preset.setAttribute ("preset_name", file.getFileNameWithoutExtension());
    preset.setAttribute ("plugin_version", pluginVersion);

    const auto result = PresetFiles::writePresetFile (preset, file);

    if (result.failed())
    {
        prompts->showError ("Preset not saved", result.getErrorMessage());
        return false;
    }

    updatePresetsList();

    const auto index = findInMenu (file);

    if (index >= 0)
    {
        auto written = PresetFiles::readPresetFile (file);

        presetId = index + 2;
        presetName = file.getFileNameWithoutExtension();
        lastLoadedPreset = written != nullptr ? *written : preset;
        presetPath = file.getFullPathName();
    }

    updatePresetName (false, false);
    return true;
}

void PresetSelector::setPrompts (std::unique_ptr<PresetPrompts> newPrompts)
{
    prompts = newPrompts != nullptr ? std::move (newPrompts) : std::make_unique<AlertWindowPresetPrompts> (this);
}

juce::File PresetSelector::getMenuFile (int id) const
{
    if (id >= 2 && (size_t) (id - 2) < menuFiles.size())
        return menuFiles[(size_t) (id - 2)];

    return {};
}

int PresetSelector::findInMenu (const juce::File& file) const
{
    const auto path = file.getFullPathName();

    for (size_t i = 0; i < menuFiles.size(); ++i)
        if (menuFiles[i].getFullPathName() == path)
            return (int) i;

    return -1;
}

} // namespace KV
