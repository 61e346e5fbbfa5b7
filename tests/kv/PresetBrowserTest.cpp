// The preset browser's menu, numbering, stepping, modified marker, re-linking and layout.
#include "PresetBrowserTestHelpers.h"

using namespace kvtest;

TEST_F (KvPresetBrowser, ConstructionMakesTheUserFolderAndAnInitOnlyMenu)
{
    // The preset folder must not exist yet, so the checks below show that constructing the browser
    // creates both it and its User category.
    EXPECT_FALSE (presets().exists());
    auto& b = makeBrowser (true);

    // The User category is made even when there are no presets at all, and it shows in the menu as
    // an empty heading.
    EXPECT_TRUE (presets().getChildFile ("User").isDirectory());
    EXPECT_EQ (b.getPresetFolder(), presets());
    EXPECT_EQ (describeMenu(), "1:-init- [User: ]");
    // The 100 ms timer is what refreshes the modified marker on its own; the marker test below
    // waits on it.
    EXPECT_TRUE (b.isTimerRunning());
    EXPECT_EQ (b.getTimerInterval(), 100);
    EXPECT_EQ (b.saveButton.getButtonText(), "Save");
    EXPECT_EQ (b.prevPresetButton.getName(), "prevPresetButton");
    EXPECT_EQ (b.nextPresetButton.getName(), "nextPresetButton");
    // These compare addresses, so they pass only if the browser's own look-and-feel members are
    // attached, not copies.
    EXPECT_EQ (&b.presetBox.getLookAndFeel(), &b.dropdownLook);
    EXPECT_EQ (&b.saveButton.getLookAndFeel(), &b.buttonLook);
}

TEST_F (KvPresetBrowser, MenuNumbersPresetsAcrossCategoriesIncludingAnEmptyOne)
{
    // Three kinds of names reach the menu: .kvpreset and .kvpreset.bak files, even in a subfolder
    // of a category. Anything else, such as readme.txt, is left out.
    addPreset ("Bass/Sub.kvpreset");
    addPreset ("Bass/Growl.kvpreset");
    addPreset ("Keys/Organ.kvpreset");
    addPreset ("Keys/Vol. 2/Piano.kvpreset.bak");
    addPreset ("Keys/Rhodes.kvpreset");
    addPreset ("Keys/readme.txt");
    presets().getChildFile ("Empty").createDirectory();
    addPreset ("Stray.kvpreset"); // outside every category: not in the menu

    auto& b = makeBrowser();

    // Categories and the presets in each are sorted by name, but Piano comes after Rhodes because
    // files in a subfolder follow the category's own files. Numbering runs on across categories,
    // from 2, since 1 is -init-.
    EXPECT_EQ (describeMenu(), "1:-init- [Bass: 2:Growl 3:Sub] [Empty: ] [Keys: 4:Organ 5:Rhodes 6:Piano] [User: ]");
    // Six items: the headings are not counted, only -init- and the five presets.
    EXPECT_EQ (b.presetBox.getNumItems(), 6);
    EXPECT_EQ (b.getMenuFile (6), presets().getChildFile ("Keys/Vol. 2/Piano.kvpreset.bak"));
    // A number past the last preset, and number 1 for -init-, map to an empty File rather than
    // failing.
    EXPECT_EQ (b.getMenuFile (7), juce::File());
    EXPECT_EQ (b.getMenuFile (1), juce::File());
}

TEST (KvPresetBrowserStepping, TargetsWrapAroundAndSkipInit)
{
    // numItems counts -init- as item 1, so the presets are 2 to numItems.
    struct Case { int current, numItems, next, previous; };
    // In these cases -init- is a target only when it is the sole item, and a result above numItems
    // (2 of 1) means there is nothing to step to.
    const Case cases[] = {
        { 1, 3, 2, 3 },  // from -init-: next is the first preset, previous the last
        { 2, 3, 3, 3 },  // Alpha -> next Beta, previous wraps to Beta
        { 3, 3, 2, 2 },  // Beta -> next wraps to Alpha
        { 9, 4, 2, 2 },  // a stored number beyond the list: both go to the first preset
        { 0, 4, 4, 4 },  // nothing chosen
        { 1, 1, 2, 1 },  // only -init-: next has no target, previous reloads -init-
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " of " + juce::String (c.numItems));
        // Both functions are static and pure, so this plain test needs no browser or fixture.
        EXPECT_EQ (KV::PresetSelector::getNextPresetId (c.current, c.numItems), c.next);
        EXPECT_EQ (KV::PresetSelector::getPreviousPresetId (c.current, c.numItems), c.previous);
    }
}

TEST_F (KvPresetBrowser, ArrowsLoadThePresetsInTurn)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    addPreset ("Set/Beta.kvpreset", { { "feedback", "0.2" } });
    auto& b = makeBrowser();

    // A click on the arrow button goes through the same path as selectNextPreset. Loading
    // completes through the message loop, so each step waits on the load counter before checking.
    b.nextPresetButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 1; }));
    EXPECT_EQ (presetId, 2);
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_NEAR (param ("feedback"), 0.1f, 1e-6f);

    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    EXPECT_EQ (presetName, "Beta");

    // From Beta, the last of three items, next wraps to 2 and skips -init-.
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 3; }));
    EXPECT_EQ (presetName, "Alpha");

    b.prevPresetButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 4; }));
    EXPECT_EQ (presetName, "Beta");
    EXPECT_EQ (presetId, 3);
    EXPECT_NEAR (param ("feedback"), 0.2f, 1e-6f);
    EXPECT_EQ (b.presetBox.getSelectedId(), 0); // the box keeps no selection
    // The name is shown through the box's empty-selection text, which is also where the modified
    // marker appears.
    EXPECT_EQ (b.presetBox.getTextWhenNothingSelected(), "Beta");
}

TEST_F (KvPresetBrowser, StepsInAnEmptyFolder)
{
    auto& b = makeBrowser();
    set ("feedback", 0.9f);

    // With only -init- in the menu, next yields 2, which is beyond numItems, so the step is
    // dropped.
    b.selectNextPreset(); // no preset: nothing happens
    pumpMessages();
    EXPECT_EQ (loads, 0);
    EXPECT_NEAR (param ("feedback"), 0.9f, 1e-6f);

    // Previous yields 1, so -init- is loaded and feedback returns to 0.5, its value after -init-
    // here.
    b.selectPreviousPreset(); // the last item is -init-
    ASSERT_TRUE (pumpUntil ([&] { return loads == 1; }));
    EXPECT_EQ (presetId, 1);
    EXPECT_NEAR (param ("feedback"), 0.5f, 1e-6f);
}

TEST_F (KvPresetBrowser, MarkerFollowsChangesBeyondTheThreshold)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.3" }, { "lowCut", "100.0" } });
    auto& b = makeBrowser (true);
    choose (2);
    ASSERT_EQ (presetName, "Alpha");

    // Each tick compares the parameters with the reference taken from the last load and renames
    // the preset with or without a trailing star.
    b.timerCallback();
    EXPECT_EQ (presetName, "Alpha");

    set ("feedback", 0.3005f); // within 0.001 in the parameter's own units
    b.timerCallback();
    EXPECT_EQ (presetName, "Alpha");

    // 0.302 is 0.002 away from the stored 0.3, past the 0.001 threshold.
    set ("feedback", 0.302f);
    b.timerCallback();
    EXPECT_EQ (presetName, "Alpha*");
    EXPECT_EQ (b.presetBox.getTextWhenNothingSelected(), "Alpha*");

    b.timerCallback(); // a second tick adds no second star
    EXPECT_EQ (presetName, "Alpha*");

    // The marker is recomputed on every tick, so moving back within the threshold removes the star
    // again.
    set ("feedback", 0.3f);
    b.timerCallback();
    EXPECT_EQ (presetName, "Alpha");

    set ("lowCut", 100.5f); // hertz: half a hertz is far beyond 0.001
    b.timerCallback();
    EXPECT_EQ (presetName, "Alpha*");

    // the running timer does the same on its own
    set ("lowCut", 100.0f);
    // The one-second limit leaves room for several 100 ms ticks of the running timer.
    EXPECT_TRUE (pumpUntil ([&] { return presetName == "Alpha"; }, 1000));
}

TEST_F (KvPresetBrowser, FreshlyLoadedPresetWithOutOfRangeValuesIsNotMarked)
{
    // The file holds values the parameters cannot take as written; mode 7 is held as 5, as the
    // next check shows.
    addPreset ("Set/Wild.kvpreset", { { "mode", "7.0" }, { "spread", "0.123" }, { "timeNrm", "2.4" } });
    auto& b = makeBrowser();
    choose (2);

    EXPECT_EQ ((int) param ("mode"), 5);
    // No star appears, so the marker does not count the parameters' clamping of a file's values as
    // a change.
    b.timerCallback();
    EXPECT_EQ (presetName, "Wild");
}

TEST_F (KvPresetBrowser, InitReferenceStandsForTheDefaults)
{
    auto& b = makeBrowser();
    // Without a preset number or path, initialize leaves -init- as the reference, so the defaults
    // themselves count as unmodified.
    b.initialize();
    b.timerCallback();
    EXPECT_EQ (presetName, "-init-");

    set ("duck", 0.5f);
    b.timerCallback();
    EXPECT_EQ (presetName, "-init-*");
}

TEST_F (KvPresetBrowser, InitializeRelinksByPathThenByNumber)
{
    const auto alpha = addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    const auto bak = addPreset ("Set/Bass.kvpreset.bak", { { "feedback", "0.2" } });
    addPreset ("Set/Gamma.kvpreset", { { "feedback", "0.3" } });

    struct Case
    {
        const char* what;
        int id; juce::String name; juce::String path;
        int expectedId; juce::String expectedName; float referenceFeedback; // < 0: reference without attributes
    };

    // Number 1 wins even over a path that is valid. A path that is still a preset sets the number
    // from the menu (Alpha 2, Bass 3, Gamma 4) and the name from the file name minus its last
    // extension. Otherwise a number is kept only when the stored name matches that item, and every
    // other case falls back to 1 while keeping the stored name.
    const Case cases[] = {
        { "number 1 is -init-",           1, "whatever", alpha.getFullPathName(), 1, "-init-", -1.0f },
        { "path found, number stale",     7, "Old",      bak.getFullPathName(), 3, "Bass.kvpreset", 0.2f },
        { "path no longer a preset",      3, "Lost",     presets().getChildFile ("Set/Gone.kvpreset").getFullPathName(), 1, "Lost", -1.0f },
        { "number only, name matches",    4, "Gamma",    {}, 4, "Gamma", 0.3f },
        { "number only, name differs",    4, "Delta",    {}, 1, "Delta", -1.0f },
        { "number beyond the list",       9, "Far",      {}, 1, "Far", -1.0f },
        { "number 0",                     0, "Zero",     {}, 1, "Zero", -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetId = c.id;
        presetName = c.name;
        presetPath = c.path;
        set ("feedback", 0.77f);

        // A new browser per case, so each re-link starts from the variables just set and not from
        // an earlier case.
        auto& b = makeBrowser();
        b.initialize();

        EXPECT_EQ (presetId, c.expectedId);
        EXPECT_EQ (presetName, c.expectedName);
        EXPECT_EQ (presetPath, c.path); // never changed by re-linking
        EXPECT_NEAR (param ("feedback"), 0.77f, 1e-6f); // nor are the parameters

        // A negative expected feedback stands for an empty reference: nothing was read from a
        // file.
        const auto& reference = b.getLastLoadedPreset();
        if (c.referenceFeedback < 0.0f)
            EXPECT_EQ (reference.getNumAttributes(), 0);
        else
            EXPECT_NEAR (reference.getDoubleAttribute ("preset_feedback"), c.referenceFeedback, 1e-6);
    }
}

TEST_F (KvPresetBrowser, KeptNameWithoutReferenceIsMarkedOnceSettingsDiffer)
{
    presetId = 5;
    presetName = "Lost";
    auto& b = makeBrowser();
    b.initialize();

    // Even with no reference at all, the kept name gains a star once a parameter is moved.
    set ("tape", 0.4f);
    b.timerCallback();
    EXPECT_EQ (presetName, "Lost*");
}

TEST_F (KvPresetBrowser, LayoutOfTheTopBarsBrowser)
{
    auto& b = makeBrowser();
    b.arrowsWidthRatio = 6.5f;
    b.arrowsInsetRatio = 3.4f;
    b.arrowsOffset = 429.0f / -75.0f;
    b.setBounds (416, 8, 429, 27);
    // The second call changes the height from 27 to 26, so JUCE sees a new size and lays out again
    // with the ratios set above, whatever size the browser had before.
    b.setBounds (416, 8, 429, 26);

    // The save button ends at 429, the full width. The box spans 15 to 343, and the two 25-wide
    // arrows sit side by side from 288 to 338, centred at y 7 since (26 - 12) / 2 = 7.
    EXPECT_EQ (b.saveButton.getBounds(), juce::Rectangle<int> (358, 0, 71, 26));
    EXPECT_EQ (b.presetBox.getBounds(), juce::Rectangle<int> (15, 0, 328, 26));
    EXPECT_EQ (b.prevPresetButton.getBounds(), juce::Rectangle<int> (288, 7, 25, 12));
    EXPECT_EQ (b.nextPresetButton.getBounds(), juce::Rectangle<int> (313, 7, 25, 12));
}

TEST_F (KvPresetBrowser, LongNamesAreShownShortenedButKeptInFull)
{
    auto& b = makeBrowser();
    b.dropdownLook.itemFont = juce::Font (18.0f);
    presetName = "An Extraordinarily Long Preset Name That Cannot Possibly Fit";

    b.updatePresetName (false, false);

    const auto shown = b.presetBox.getTextWhenNothingSelected();
    EXPECT_TRUE (shown.endsWith ("..."));
    // The shortened text must fit 79 percent of the 328-pixel box: (int) 259.12 = 259 pixels.
    EXPECT_LE (std::ceil (b.dropdownLook.itemFont.getStringWidthFloat (shown)), (float) (int) (328 * 0.79f));
    // Only the displayed text is shortened; the stored name stays in full.
    EXPECT_EQ (presetName, "An Extraordinarily Long Preset Name That Cannot Possibly Fit");

    // and it paints without a display; the picture is kept for a person to look at
    b.dropdownLook.itemFont = KV::getFontDaysOne (26.0f / 1.45f);
    b.dropdownLook.labelFont = b.dropdownLook.itemFont;
    b.buttonLook.buttonFont = b.dropdownLook.itemFont;
    b.updatePresetName (false, false);
    const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, 2.0f);
    // At scale 2.0 the snapshot is 858 pixels wide, twice a width of 429.
    EXPECT_EQ (image.getWidth(), 858);

    juce::FileOutputStream out (tavrel::test::outputDirectory().getChildFile ("kv-preset-browser.png"));
    // JUCE's FileOutputStream opens an existing file at its end, so rewinding and truncating makes
    // each run replace the image rather than append to it.
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST_F (KvPresetBrowser, HoldsTheOwnersLockWhileItTouchesTheLentVariables)
{
    auto& b = makeBrowser();
    set ("tape", 0.5f);

    juce::WaitableEvent held;
    std::atomic<bool> released { false };

    std::thread hostThread ([&]
    {
        // The other thread holds the owner's lock for 200 ms after signalling, so the tick below
        // starts while the lock is taken.
        const juce::ScopedLock sl (stateLock);
        held.signal();
        juce::Thread::sleep (200);
        released = true;
    });

    held.wait();
    b.timerCallback(); // must wait for the host's thread to let go
    // released is set before the lock is given up, so seeing it true proves the tick waited for
    // the lock.
    EXPECT_TRUE (released.load());
    EXPECT_EQ (presetName, "-init-*");
    hostThread.join();
}

TEST_F (KvPresetBrowser, StepsMoveOnPastFilesThatFailToLoadAndSaySoOnce)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    presets().getChildFile ("Set/Bravo.kvpreset").replaceWithText ("not a preset");
    addPreset ("Set/Charlie.kvpreset", { { "feedback", "0.3" } });
    auto& b = makeBrowser();
    choose (2);
    ASSERT_EQ (presetName, "Alpha");

    // Bravo, number 3, fails, so the step goes on to Charlie at 4 and reports the failure in a
    // single message.
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    EXPECT_EQ (presetName, "Charlie");
    EXPECT_EQ (presetId, 4);
    EXPECT_NEAR (param ("feedback"), 0.3f, 1e-6f);
    ASSERT_EQ (prompts->errors.size(), 1);
    EXPECT_EQ (prompts->errors[0], "Preset not loaded: \"Bravo\" could not be read.");

    // Back from 4, Bravo fails again before Alpha loads, giving a second message.
    b.selectPreviousPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 3; }));
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (presetId, 2);
    EXPECT_EQ (prompts->errors.size(), 2);

    // with nothing else readable, a step goes round once, loads nothing and changes nothing
    presets().getChildFile ("Set/Charlie.kvpreset").replaceWithText ("<broken");
    set ("tape", 0.6f);
    // From Alpha, Bravo and Charlie both fail and the step wraps back to Alpha, the preset already
    // loaded. It stops there without reloading it, so tape keeps 0.6 and both failures share one
    // message.
    b.selectNextPreset();
    pumpMessages (200);
    EXPECT_EQ (loads, 3);
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (presetId, 2);
    EXPECT_NEAR (param ("tape"), 0.6f, 1e-6f);
    ASSERT_EQ (prompts->errors.size(), 3);
    EXPECT_EQ (prompts->errors[2], "Preset not loaded: \"Bravo\" could not be read.\n\"Charlie\" could not be read.");

    // a file deleted behind the menu's back is stepped over too
    presets().getChildFile ("Set/Charlie.kvpreset").deleteFile();
    addPreset ("Set/Delta.kvpreset", { { "feedback", "0.4" } });
    b.updatePresetsList(); // Alpha 2, Bravo 3, Delta 4
    presets().getChildFile ("Set/Bravo.kvpreset").deleteFile();
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 4; }));
    EXPECT_EQ (presetName, "Delta");
    // After the failed step the menu is rebuilt without Bravo, so Delta moves from 4 to 3.
    EXPECT_EQ (presetId, 3);
    EXPECT_EQ (prompts->errors[3], "Preset not loaded: \"Bravo\" no longer exists.");
}

TEST_F (KvPresetBrowser, EveryMenuRebuildRelinksTheNumberToTheLoadedFile)
{
    addPreset ("Set/Bravo.kvpreset", { { "feedback", "0.2" } });
    addPreset ("Set/Charlie.kvpreset", { { "feedback", "0.3" } });
    addPreset ("Set/Delta.kvpreset", { { "feedback", "0.4" } });
    auto& b = makeBrowser();
    choose (3);
    ASSERT_EQ (presetName, "Charlie");

    presets().getChildFile ("Set/Bravo.kvpreset").deleteFile();
    choose (2); // fails, and the menu is rebuilt: Charlie 2, Delta 3

    EXPECT_EQ (describeMenu(), "1:-init- [Set: 2:Charlie 3:Delta] [User: ]");
    EXPECT_EQ (presetId, 2);
    EXPECT_EQ (presetName, "Charlie");

    // After the rebuild Charlie is 2, so next goes to Delta at 3.
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    EXPECT_EQ (presetName, "Delta");
    EXPECT_NEAR (param ("feedback"), 0.4f, 1e-6f);

    // a file that sorts first arrives; a rebuild moves the number with the loaded file
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    // Alpha takes number 2, which pushes Charlie to 3 and the loaded Delta from 3 to 4.
    b.updatePresetsList();
    EXPECT_EQ (presetId, 4);

    // the loaded file itself is gone: no number stands for it any more
    presets().getChildFile ("Set/Delta.kvpreset").deleteFile();
    b.updatePresetsList();
    // With its file gone the number drops to 1, while the name and the reference from the last
    // load stay.
    EXPECT_EQ (presetId, 1);
    EXPECT_EQ (presetName, "Delta"); // the sound is still the one loaded from it
    EXPECT_NEAR (b.getLastLoadedPreset().getDoubleAttribute ("preset_feedback"), 0.4, 1e-6);
}

TEST_F (KvPresetBrowser, UnreadableFilesAreReportedAsWhatHappened)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    const auto loop = presets().getChildFile ("Set/Loop.kvpreset");
    const auto other = presets().getChildFile ("Set/Other.kvpreset");
    // In JUCE the File called on is the target and the argument is the link, so Loop and Other
    // point at each other.
    ASSERT_TRUE (other.createSymbolicLink (loop, true));
    ASSERT_TRUE (loop.createSymbolicLink (other, true));
    // Set/Missing becomes a link to a file that was never created, yet it is still listed by name.
    ASSERT_TRUE (presets().getChildFile ("nowhere.kvpreset").createSymbolicLink (presets().getChildFile ("Set/Missing.kvpreset"), true));
    auto& b = makeBrowser();
    ASSERT_EQ (describeMenu(), "1:-init- [Set: 2:Alpha 3:Loop 4:Missing 5:Other] [User: ]");
    choose (2);

    choose (3);
    choose (4);
    presets().getChildFile ("Set/Alpha.kvpreset").deleteFile();
    // Only the first choice of Alpha succeeded; the three later choices fail, each with its own
    // reason.
    choose (2);

    ASSERT_EQ (prompts->errors.size(), 3);
    EXPECT_EQ (prompts->errors[0], "Preset not loaded: \"Loop\" could not be read: its symbolic links form a loop.");
    EXPECT_EQ (prompts->errors[1], "Preset not loaded: \"Missing\" could not be read: it links to a file that does not exist.");
    EXPECT_EQ (prompts->errors[2], "Preset not loaded: \"Alpha\" no longer exists.");
    // Failed loads leave the name and reference from the last successful load untouched.
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (b.getLastLoadedPreset().getDoubleAttribute ("preset_feedback"), 0.1);
}

TEST_F (KvPresetBrowser, LoadingNotifiesTheHostWithoutHoldingTheOwnersLock)
{
    // A host may answer a parameter change by waiting for one of its own threads, which meanwhile asks
    // for the plug-in's state and so for the owner's lock: the browser must not hold it while it sets values.
    struct LockProbe : public juce::AudioProcessorParameter::Listener
    {
        explicit LockProbe (juce::CriticalSection& l) : lock (l) {}

        void parameterValueChanged (int, float) override
        {
            bool free = false;
            // JUCE's CriticalSection is re-entrant, so tryEnter on the notifying thread would
            // always succeed; a separate thread shows whether the lock is really held at that
            // moment.
            std::thread host ([this, &free]
            {
                free = lock.tryEnter();
                if (free)
                    lock.exit();
            });
            // Joining before counting keeps free from being read while the other thread may still
            // write it.
            host.join();
            ++calls;
            heldWhileNotifying += free ? 0 : 1;
        }

        void parameterGestureChanged (int, bool) override {}

        juce::CriticalSection& lock;
        int calls = 0, heldWhileNotifying = 0;
    };

    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    addPreset ("Set/Beta.kvpreset", { { "feedback", "0.2" } });
    auto& b = makeBrowser();
    LockProbe probe (stateLock);
    auto* feedback = host.apvts.getParameter ("feedback");
    feedback->addListener (&probe);

    choose (2);            // a file from the menu
    b.selectNextPreset();  // a step
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    choose (1);            // "-init-"

    feedback->removeListener (&probe);
    EXPECT_EQ (loads, 3);
    // Each of the three loads moves feedback (to 0.1, then 0.2, then 0.5 for -init-), so the
    // listener is told three times.
    EXPECT_EQ (probe.calls, 3);
    EXPECT_EQ (probe.heldWhileNotifying, 0);
}
