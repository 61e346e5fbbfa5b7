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
    buildMenu();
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
    ParameterValues values;

    for (const auto& id : paramIds)
    {
        if (std::find (lockedParams.begin(), lockedParams.end(), id) != lockedParams.end())
            continue;

        auto* param = valueTreeState.getParameter (id);

        if (param == nullptr)
            continue;

        const auto defaultValue = param->convertFrom0to1 (param->getDefaultValue());
        const auto value = PresetFiles::readStoredValue (preset, attributePrefix + id, defaultValue);
        values.emplace_back (param, param->convertTo0to1 (value));
    }

    writeParameters (values);
    updatePresetName (false, false);
}

void PresetSelector::writeParameters (const ParameterValues& values)
{
    if (parameterWriter != nullptr)
    {
        parameterWriter (values);
        return;
    }

    for (const auto& [param, normalised] : values)
    {
        param->setValue (normalised);
        param->sendValueChangedMessageToListeners (normalised);
    }
}

void PresetSelector::timerCallback()
{
    const auto differs = differsFromLastLoadedPreset();
    bool marked = false;

    {
        const ScopedStateLock locked (stateLock);
        marked = presetName.endsWith ("*");
    }

    if (differs && ! marked)
        updatePresetName (true, false);
    else if (! differs && marked)
        updatePresetName (false, true);
}

bool PresetSelector::differsFromLastLoadedPreset() const
{
    for (const auto& id : paramIds)
    {
        auto* param = valueTreeState.getParameter (id);

        if (param == nullptr)
            continue;

        // What the parameter plays now, also when it was set without telling anyone yet.
        const auto current = param->convertFrom0to1 (param->getValue());

        const auto defaultValue = param->convertFrom0to1 (param->getDefaultValue());
        const auto stored = PresetFiles::readStoredValue (lastLoadedPreset, attributePrefix + id, defaultValue);

        // compare with what loading the stored value gives, so a value the range had to clamp or round
        // does not mark a freshly loaded preset as changed
        const auto loadable = param->convertFrom0to1 (param->convertTo0to1 (stored));

        if (std::abs (current - loadable) > 0.001f)
            return true;
    }

    return false;
}

void PresetSelector::initialize()
{
    const ScopedStateLock locked (stateLock);

    buildMenu(); // numbers must match the menu as the folder is now; the stored path decides below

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
    juce::String shown;

    {
        const ScopedStateLock locked (stateLock);

        if (addStar && ! presetName.endsWith ("*"))
            presetName << "*";

        if (removeStar && presetName.endsWith ("*"))
            presetName = presetName.dropLastCharacters (1);

        shown = presetName;
    }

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
    const ScopedStateLock locked (stateLock);

    // the file behind the slot's number: the loaded file's path, or (after a re-link by number alone)
    // whatever the old menu had at that number
    const auto loaded = presetPath.isNotEmpty() ? juce::File::createFileWithoutCheckingPath (presetPath)
                                                : getMenuFile (presetId);

    buildMenu();

    if (presetId >= 2)
    {
        const auto index = findInMenu (loaded);
        presetId = index >= 0 ? index + 2 : 1;
    }
}

void PresetSelector::buildMenu()
{
    presetBox.clear (juce::dontSendNotification);
    menuFiles.clear();

    presetBox.addItem ("-init-", 1);

    auto nextId = 2;
    auto scan = PresetFiles::scanPresetFolder (presetFolder, presetExtension);

    for (const auto& category : scan.categories)
    {
        juce::PopupMenu submenu;
        submenu.setLookAndFeel (&dropdownLook);

        for (const auto& file : category.presetFiles)
        {
            submenu.addItem (nextId++, PresetFiles::getDisplayName (file, presetExtension));
            menuFiles.push_back (file);
        }

        presetBox.getRootMenu()->addSubMenu (PresetFiles::getDisplayName (category.folder, presetExtension), submenu, true);
    }

    // one item says that presets are missing; choosing it says why
    whyPresetsAreMissing = std::move (scan.whyIncomplete);

    if (! whyPresetsAreMissing.isEmpty())
        presetBox.addItem (notAllListedText, notAllListedId);
}

void PresetSelector::presetChosen()
{
    const auto id = presetBox.getSelectedId();

    if (id == 0)
        return;

    const auto direction = pendingStep.target == id ? pendingStep.direction : 0;
    pendingStep = {};

    if (id == notAllListedId)
    {
        {
            const juce::ScopedValueSetter<bool> inHandler (handlingChoice, true);
            updatePresetName (false, false); // the box shows the preset's name again
        }

        prompts->showError ("Not all presets listed", whyPresetsAreMissing.joinIntoString ("\n"));
        return;
    }

    // the owner's callback runs without the state lock held
    if (applyChoice (id, direction) && onPresetLoaded != nullptr)
        onPresetLoaded();
}

bool PresetSelector::applyChoice (int id, int direction)
{
    const juce::ScopedValueSetter<bool> inHandler (handlingChoice, true);

    // The lent variables are changed under the lock; the parameters are set without it, since setting
    // them notifies the host, which may wait there for a thread of its own that asks for the state.
    if (id == 1)
    {
        {
            const ScopedStateLock locked (stateLock);
            presetId = 1;
            presetName = presetBox.getText();
            presetPath = {};
        }

        resetToDefaults();
        updatePresetName (false, false);
        return true;
    }

    auto target = id;
    auto file = getMenuFile (id);
    auto name = presetBox.getText();
    juce::StringArray failures;
    auto loaded = false;
    auto rescanned = false;

    // A step goes on past a file that fails to load, at most once round the menu, but never reloads
    // the preset it started from.
    auto attemptsLeft = (int) menuFiles.size() + 1;

    while (attemptsLeft-- > 0)
    {
        if (auto preset = PresetFiles::readPresetFile (file))
        {
            {
                const ScopedStateLock locked (stateLock);
                presetId = target;
                presetName = name;
                presetPath = file.getFullPathName();
            }

            lastLoadedPreset = *preset;
            loadParamsFromXML (*preset);
            loaded = true;
            break;
        }

        failures.add ("\"" + name + "\" " + PresetFiles::describeReadFailure (file));

        // The file changed since the menu was built: show the folder as it is now. Once is enough: the
        // files tried after this come from the fresh menu, and a folder of many files is not listed again
        // for each of them.
        auto index = target - 2;

        if (! rescanned)
        {
            updatePresetsList();
            rescanned = true;
            attemptsLeft = (int) menuFiles.size(); // once round the fresh menu
            index = findInMenu (file);
        }

        if (direction == 0)
            break;

        // on from where the failed file stands now; a vanished one stood just before the file that took
        // its number
        const auto from = index >= 0 ? index + 2 : (direction > 0 ? target - 1 : target);
        const auto numItems = getNumberOfMenuItems();
        target = direction > 0 ? getNextPresetId (from, numItems) : getPreviousPresetId (from, numItems);

        int current = 0;
        {
            const ScopedStateLock locked (stateLock);
            current = presetId;
        }

        file = getMenuFile (target);
        name = PresetFiles::getDisplayName (file, presetExtension);

        if (target == current || file == juce::File())
            break;
    }

    updatePresetName (false, false);

    if (! failures.isEmpty())
        prompts->showError ("Preset not loaded", describeFailures (failures));

    return loaded;
}

void PresetSelector::resetToDefaults()
{
    // the locked parameters too: "-init-" is a full reset
    ParameterValues values;

    for (const auto& id : paramIds)
        if (auto* param = valueTreeState.getParameter (id))
            values.emplace_back (param, param->getDefaultValue());

    writeParameters (values);

    lastLoadedPreset.removeAllAttributes();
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
    step (-1);
}

void PresetSelector::selectNextPreset()
{
    step (1);
}

void PresetSelector::step (int direction)
{
    int current = 0;

    {
        const ScopedStateLock locked (stateLock);
        current = presetId;
    }

    const auto numItems = getNumberOfMenuItems();
    const auto target = direction > 0 ? getNextPresetId (current, numItems) : getPreviousPresetId (current, numItems);

    pendingStep = { target, direction };
    presetBox.setSelectedId (target, juce::sendNotificationAsync);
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
    juce::XmlElement preset ("xmlToSave");

    for (const auto& id : paramIds)
        if (auto* param = valueTreeState.getParameter (id))
            preset.setAttribute (attributePrefix + id, (double) param->convertFrom0to1 (param->getValue()));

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
        lastLoadedPreset = written != nullptr ? *written : preset;

        const ScopedStateLock locked (stateLock);
        presetId = index + 2;
        presetName = file.getFileNameWithoutExtension();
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

int PresetSelector::getNumberOfMenuItems() const noexcept
{
    // "-init-" and the presets; the item that says presets are missing is not one to step to
    return (int) menuFiles.size() + 1;
}

juce::String PresetSelector::describeFailures (const juce::StringArray& failures)
{
    // a folder of thousands of broken files must not make a message taller than the screen
    constexpr int maxShown = 10;

    if (failures.size() <= maxShown)
        return failures.joinIntoString ("\n");

    juce::StringArray shown;
    shown.addArray (failures, 0, maxShown);
    shown.add ("... and " + juce::String (failures.size() - maxShown) + " more.");
    return shown.joinIntoString ("\n");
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
