// Loading presets into the parameters (with the dry/wet lock), "-init-", saving, and the faults around files.
#include "PresetBrowserTestHelpers.h"

using namespace kvtest;

// Missing attributes take the parameter's default and out-of-range values are clamped to the
// nearer end, mode 7 to 5 and lowCut 5 to 20, as the expectations below show.
TEST_F (KvPresetBrowser, LoadingSetsEveryParameterFromItsAttributeOrDefault)
{
    // no "preset_feedback", a foreign root tag, a mode beyond its range
    addPreset ("Set/Odd.kvpreset", { { "tape", "0.25" }, { "mode", "7.0" }, { "lowCut", "5.0" }, { "highCut", "1000.0" },
                                     { "spread", "-0.5" }, { "pipo", "1.0" }, { "ms", "0.0" }, { "diffQuality", "3.0" } },
               "somethingElse");
    // Moving feedback off its default first means 0.5 afterwards proves the load wrote the default
    // rather than leaving the old value.
    set ("feedback", 0.9f);
    auto& b = makeBrowser();

    // Item 1 is "-init-", so the only preset file gets item 2.
    choose (2);

    EXPECT_EQ (loads, 1);
    EXPECT_EQ (presetId, 2);
    EXPECT_EQ (presetName, "Odd");
    EXPECT_EQ (presetPath, presets().getChildFile ("Set/Odd.kvpreset").getFullPathName());
    EXPECT_NEAR (param ("tape"), 0.25f, 1e-6f);
    EXPECT_NEAR (param ("feedback"), 0.5f, 1e-6f); // missing: default
    EXPECT_EQ (param ("mode"), 5.0f);               // clamped
    EXPECT_NEAR (param ("lowCut"), 20.0f, 1e-3f);    // clamped
    EXPECT_NEAR (param ("highCut"), 1000.0f, 0.05f);
    EXPECT_NEAR (param ("spread"), -0.5f, 1e-6f);
    EXPECT_EQ (param ("pipo"), 1.0f);
    EXPECT_EQ (param ("ms"), 0.0f);
    EXPECT_EQ (param ("diffQuality"), 3.0f);
    EXPECT_EQ (param ("diffSize"), 0.0f); // missing: default
    EXPECT_EQ (b.getLastLoadedPreset().getTagName(), "somethingElse");
    EXPECT_EQ (b.presetBox.getTextWhenNothingSelected(), "Odd");
}

TEST_F (KvPresetBrowser, NonFiniteValuesTakeTheDefault)
{
    addPreset ("Set/Broken.kvpreset", { { "feedback", "nan" }, { "tape", "inf" }, { "highCut", "1e400" },
                                        { "spread", "-inf" }, { "mode", "1e39" }, { "wet", "0.3" } });
    // Each parameter is first moved off its default, so a result equal to the default shows the
    // non-finite text was replaced rather than skipped.
    set ("feedback", 0.9f);
    set ("tape", 0.9f);
    set ("highCut", 300.0f);
    set ("spread", 0.4f);
    set ("mode", 3.0f);
    auto& b = makeBrowser();

    choose (2);

    EXPECT_NEAR (param ("feedback"), 0.5f, 1e-6f);
    EXPECT_EQ (param ("tape"), 0.0f);
    EXPECT_NEAR (param ("highCut"), 20000.0f, 0.01f);
    EXPECT_EQ (param ("spread"), 0.0f);
    // "1e39" is finite as a double but not as a float, so mode takes its default 1 instead of
    // being clamped to 5.
    EXPECT_EQ (param ("mode"), 1.0f);
    EXPECT_NEAR (param ("wet"), 0.3f, 1e-6f);

    for (const auto& id : ids)
        EXPECT_TRUE (std::isfinite (param (id))) << id;

    b.timerCallback(); // what was loaded is what the reference stands for
    EXPECT_EQ (presetName, "Broken");
}

TEST_F (KvPresetBrowser, LockKeepsDryAndWetButInitResetsThem)
{
    addPreset ("Set/Quiet.kvpreset", { { "dry", "0.2" }, { "wet", "0.4" }, { "feedback", "0.7" } });
    auto& b = makeBrowser();
    // Locked parameters keep their current values when a preset loads; dry and wet are moved to
    // 0.9 and 0.8 so that keeping them is visible.
    b.lockedParams = { "dry", "wet" };
    set ("dry", 0.9f);
    set ("wet", 0.8f);

    choose (2);

    EXPECT_NEAR (param ("feedback"), 0.7f, 1e-6f);
    EXPECT_NEAR (param ("dry"), 0.9f, 1e-6f);
    EXPECT_NEAR (param ("wet"), 0.8f, 1e-6f);

    b.timerCallback(); // the marker compares all preset parameters, the locked ones too
    EXPECT_EQ (presetName, "Quiet*");

    // Item 1 returns every parameter to its default, locked ones included, clears the path and
    // empties the reference, yet still counts as a load.
    choose (1);
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (presetId, 1);
    EXPECT_EQ (presetName, "-init-");
    EXPECT_TRUE (presetPath.isEmpty());
    EXPECT_EQ (b.getLastLoadedPreset().getNumAttributes(), 0);

    for (const auto& id : ids)
        EXPECT_EQ (param (id), getDefault (host.apvts, id)) << id;

    b.lockedParams.clear();
    // With the lock cleared, the same file now sets dry and wet to its own values.
    choose (2);
    EXPECT_NEAR (param ("dry"), 0.2f, 1e-6f);
    EXPECT_NEAR (param ("wet"), 0.4f, 1e-6f);
}

TEST_F (KvPresetBrowser, ChoosingTheLoadedPresetAgainDiscardsChanges)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.3" } });
    auto& b = makeBrowser();
    choose (2);
    // Changing feedback after the load makes the comparison on the next tick add the "*" marker.
    set ("feedback", 0.6f);
    b.timerCallback();
    ASSERT_EQ (presetName, "Alpha*");

    // Choosing the already selected item reloads the file: loads rises to 2, feedback returns to
    // 0.3 and the marker goes.
    choose (2);

    EXPECT_EQ (loads, 2);
    EXPECT_NEAR (param ("feedback"), 0.3f, 1e-6f);
    EXPECT_EQ (presetName, "Alpha");
}

TEST_F (KvPresetBrowser, MenuItemsLoadTheFileTheyShowAfterTheFolderChanges)
{
    addPreset ("Set/Bravo.kvpreset", { { "feedback", "0.2" } });
    addPreset ("Set/Charlie.kvpreset", { { "feedback", "0.3" } });
    auto& b = makeBrowser();
    // Items are numbered in menu order, "-init-" first, then each category's files; the User
    // category is listed even while empty.
    ASSERT_EQ (describeMenu(), "1:-init- [Set: 2:Bravo 3:Charlie] [User: ]");

    // another browser adds a file that sorts first: a list re-read from disk would now put Alpha at 2
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    // Item 3 still loads Charlie: each item stays bound to the file it showed when the menu was
    // built, not to a position in a fresh listing.
    choose (3);
    EXPECT_EQ (presetName, "Charlie");
    EXPECT_NEAR (param ("feedback"), 0.3f, 1e-6f);
    EXPECT_EQ (presetPath, presets().getChildFile ("Set/Charlie.kvpreset").getFullPathName());

    // and deletes the file behind an item: nothing loads, the menu shows the folder as it is
    presets().getChildFile ("Set/Bravo.kvpreset").deleteFile();
    set ("tape", 0.6f);
    // Bravo is gone, so the load fails: loads stays 1, the name and id still describe Charlie and
    // the tape change survives; one error naming the file is recorded and the menu is rebuilt from
    // disk, moving Alpha to item 2.
    choose (2);

    EXPECT_EQ (loads, 1);
    EXPECT_EQ (presetName, "Charlie");
    EXPECT_EQ (presetId, 3);
    EXPECT_NEAR (param ("tape"), 0.6f, 1e-6f);
    EXPECT_EQ (describeMenu(), "1:-init- [Set: 2:Alpha 3:Charlie] [User: ]");
    ASSERT_EQ (prompts->errors.size(), 1);
    EXPECT_TRUE (prompts->errors[0].contains ("Bravo"));
}

TEST_F (KvPresetBrowser, UnreadableFilesLoadNothingAndChangeNothing)
{
    // The parser recurses once per level: 30,000 levels (90 KB) ran the stack out when chosen, so files
    // nested deeper than the bound are refused like any other unreadable file.
    const auto levels = [] (int n) { return juce::String::repeatedString ("<a>", n) + juce::String::repeatedString ("</a>", n); };
    // withRoot(depth) nests depth - 1 <a> elements inside the root, so the document is exactly
    // depth elements deep: Edge sits at the bound and Over one past it.
    const auto withRoot = [&] (int depth)
    {
        return "<xmlToSave preset_feedback=\"0.3\" preset_tape=\"0.4\">" + levels (depth - 1) + "</xmlToSave>";
    };

    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    presets().getChildFile ("Set/Deep.kvpreset").replaceWithText (juce::String::repeatedString ("<a>", 30000));
    presets().getChildFile ("Set/Edge.kvpreset").replaceWithText (withRoot (KV::XmlGuard::maxNestingDepth));
    presets().getChildFile ("Set/Empty.kvpreset").create();
    presets().getChildFile ("Set/Garbage.kvpreset").replaceWithText ("<xmlToSave preset_feedback=");
    presets().getChildFile ("Set/Over.kvpreset").replaceWithText (withRoot (KV::XmlGuard::maxNestingDepth + 1));
    auto& b = makeBrowser();
    // Unreadable files still get menu items in name order; they fail only when chosen.
    ASSERT_EQ (describeMenu(), "1:-init- [Set: 2:Alpha 3:Deep 4:Edge 5:Empty 6:Garbage 7:Over] [User: ]");

    choose (2);
    set ("tape", 0.6f);
    // The reference and the tape change are captured after a good load, so each failed choice
    // below can be checked against them.
    const auto referenceBefore = b.getLastLoadedPreset().toString();

    // Items 3, 5, 6 and 7 are Deep, Empty, Garbage and Over; Edge at 4 is kept for the end.
    for (int id : { 3, 5, 6, 7 })
    {
        SCOPED_TRACE (id);
        choose (id);
        EXPECT_EQ (loads, 1);
        EXPECT_EQ (presetId, 2);
        EXPECT_EQ (presetName, "Alpha");
        EXPECT_EQ (presetPath, presets().getChildFile ("Set/Alpha.kvpreset").getFullPathName());
        EXPECT_EQ (b.getLastLoadedPreset().toString(), referenceBefore);
        EXPECT_NEAR (param ("tape"), 0.6f, 1e-6f);
        EXPECT_NEAR (param ("feedback"), 0.1f, 1e-6f);
    }

    ASSERT_EQ (prompts->errors.size(), 4);
    // Errors are recorded in the order of the failed choices, so the first names Deep and the
    // fourth Over.
    EXPECT_EQ (prompts->errors[0], "Preset not loaded: \"Deep\" could not be read.");
    EXPECT_EQ (prompts->errors[3], "Preset not loaded: \"Over\" could not be read.");

    // Nested as deep as the bound allows, a file still loads (its child elements are ignored).
    choose (4);
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (presetName, "Edge");
    EXPECT_NEAR (param ("feedback"), 0.3f, 1e-6f);
}

TEST_F (KvPresetBrowser, SavedPresetAppearsInTheUserCategoryWithoutMarker)
{
    addPreset ("Set/Alpha.kvpreset");
    auto& b = makeBrowser();
    set ("feedback", 0.42f);
    set ("lowCut", 250.0f);
    b.timerCallback();
    ASSERT_EQ (presetName, "-init-*");

    const auto file = b.getUserFolder().getChildFile ("Foo.kvpreset");
    ASSERT_TRUE (b.savePresetToFile (file));

    // User items follow Set's, so the new file gets item 3, and the menu is rebuilt as part of the
    // save.
    EXPECT_EQ (describeMenu(), "1:-init- [Set: 2:Alpha] [User: 3:Foo]");
    EXPECT_EQ (presetId, 3);
    EXPECT_EQ (presetName, "Foo");
    EXPECT_EQ (presetPath, file.getFullPathName());
    EXPECT_EQ (loads, 0); // saving requests no flush
    EXPECT_NEAR (param ("feedback"), 0.42f, 1e-6f);
    b.timerCallback();
    EXPECT_EQ (presetName, "Foo");

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "xmlToSave");
    // Indices 0 to 30 hold parameter values, from preset_tape to preset_mono, and preset_name and
    // plugin_version are the other two of the 33.
    EXPECT_EQ (xml->getNumAttributes(), 33);
    EXPECT_EQ (xml->getAttributeName (0), "preset_tape");
    EXPECT_EQ (xml->getAttributeName (30), "preset_mono");
    EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Foo");
    EXPECT_EQ (xml->getStringAttribute ("plugin_version"), "1.2.1");
    EXPECT_EQ (xml->getStringAttribute ("preset_ms"), "1.0");
    EXPECT_FALSE (xml->hasAttribute ("preset_a"));
    EXPECT_FALSE (xml->hasAttribute ("preset_bypassAll"));
}

TEST_F (KvPresetBrowser, LockedParametersAreSavedLikeAllOthers)
{
    auto& b = makeBrowser();
    b.lockedParams = { "dry", "wet" };
    // Only dry is changed; the lock affects what loading keeps, not what saving writes, so the
    // file holds 0.3.
    set ("dry", 0.3f);

    ASSERT_TRUE (b.savePresetToFile (b.getUserFolder().getChildFile ("Locked.kvpreset")));

    EXPECT_NEAR (juce::parseXML (b.getUserFolder().getChildFile ("Locked.kvpreset"))->getDoubleAttribute ("preset_dry"), 0.3, 1e-6);
}

TEST_F (KvPresetBrowser, NameTypedWithoutExtensionGetsItAndIsListed)
{
    auto& b = makeBrowser();

    // The chosen name has no extension; saveAs writes Plain.kvpreset instead and asks no replace
    // question, since nothing by that name existed.
    b.saveAs (b.getUserFolder().getChildFile ("Plain"));

    EXPECT_TRUE (b.getUserFolder().getChildFile ("Plain.kvpreset").existsAsFile());
    EXPECT_FALSE (b.getUserFolder().getChildFile ("Plain").exists());
    EXPECT_EQ (describeMenu(), "1:-init- [User: 2:Plain]");
    EXPECT_EQ (presetName, "Plain");
    EXPECT_TRUE (prompts->replaceQuestions.isEmpty());

    b.saveAs (juce::File()); // a cancelled dialog changes nothing
    EXPECT_EQ (presetName, "Plain");
    EXPECT_EQ (describeMenu(), "1:-init- [User: 2:Plain]");
}

TEST_F (KvPresetBrowser, ReplacingAFileTheDialogDidNotSeeAsksFirst)
{
    auto& b = makeBrowser();
    const auto existing = b.getUserFolder().getChildFile ("Foo.kvpreset");
    ASSERT_TRUE (existing.replaceWithText ("<xmlToSave preset_feedback=\"0.1\"/>"));
    // The file was written behind the browser's back, so the list is refreshed to include it.
    b.updatePresetsList();
    set ("feedback", 0.8f);

    prompts->answer = false;
    // "Foo" resolves to the existing Foo.kvpreset, a file the save dialog could not have warned
    // about, so the browser asks; answering no leaves both the file and the current preset
    // untouched.
    b.saveAs (b.getUserFolder().getChildFile ("Foo"));
    ASSERT_EQ (prompts->replaceQuestions.size(), 1);
    EXPECT_EQ (prompts->replaceQuestions[0], existing);
    EXPECT_EQ (existing.loadFileAsString(), "<xmlToSave preset_feedback=\"0.1\"/>");
    EXPECT_EQ (presetName, "-init-");

    prompts->answer = true;
    b.saveAs (b.getUserFolder().getChildFile ("Foo"));
    EXPECT_NEAR (juce::parseXML (existing)->getDoubleAttribute ("preset_feedback"), 0.8, 1e-6);
    EXPECT_EQ (presetName, "Foo");

    // the dialog itself warns about a name typed in full, so no second question
    b.saveAs (existing);
    EXPECT_EQ (prompts->replaceQuestions.size(), 2);
}

TEST_F (KvPresetBrowser, FailedSaveIsShownAndChangesNothing)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    auto& b = makeBrowser();
    choose (2);
    const auto menuBefore = describeMenu();

    // a folder of that name stands where the file would go
    const auto blocked = b.getUserFolder().getChildFile ("Blocked.kvpreset");
    blocked.getChildFile ("x").createDirectory();

    EXPECT_FALSE (b.savePresetToFile (blocked));
    // A target inside a folder that does not exist fails as well; each failure adds one error
    // prompt.
    EXPECT_FALSE (b.savePresetToFile (presets().getChildFile ("Nowhere/Foo.kvpreset")));

    EXPECT_EQ (prompts->errors.size(), 2);
    EXPECT_EQ (presetId, 2);
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (presetPath, presets().getChildFile ("Set/Alpha.kvpreset").getFullPathName());
    EXPECT_EQ (describeMenu(), menuBefore);
}

TEST_F (KvPresetBrowser, UserFolderThatCannotBeMadeIsShownWhenSaving)
{
    // a plain file where the preset folder should be: no folder can be made below it
    presets().getParentDirectory().createDirectory();
    ASSERT_TRUE (presets().replaceWithText ("in the way"));
    auto& b = makeBrowser();
    EXPECT_FALSE (b.getUserFolder().exists());

    // Opening the save dialog tries to make the user folder first; the failure is reported with
    // the folder's path, and the menu lists no categories, not even User.
    b.launchSaveDialog();

    ASSERT_EQ (prompts->errors.size(), 1);
    EXPECT_TRUE (prompts->errors[0].contains (b.getUserFolder().getFullPathName()));
    EXPECT_EQ (describeMenu(), "1:-init-");
}

TEST_F (KvPresetBrowser, SaveOutsideTheCategoriesIsWrittenButNotLinked)
{
    auto& b = makeBrowser();
    const auto outside = home.dir.getChildFile ("Elsewhere.kvpreset");

    // The file is written, but no menu item stands for it, so the current preset stays "-init-"
    // with an empty path.
    EXPECT_TRUE (b.savePresetToFile (outside));

    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (presetId, 1);
    EXPECT_EQ (presetName, "-init-");
    EXPECT_TRUE (presetPath.isEmpty());
}

TEST_F (KvPresetBrowser, RoundTripRestoresAll31SoundParameters)
{
    auto& b = makeBrowser();
    juce::Random random (1234);
    std::map<juce::String, float> saved;

    for (const auto& id : ids)
    {
        auto* p = host.apvts.getParameter (id);
        // Each parameter is set through its normalised 0 to 1 value; saved records the real value
        // read back through param.
        p->setValueNotifyingHost (random.nextFloat());
        saved[id] = param (id);
    }

    // the values really differ from the defaults, so the reload below has something to restore
    int nonDefault = 0;
    for (const auto& id : ids)
        nonDefault += saved[id] != getDefault (host.apvts, id) ? 1 : 0;
    // Random values could land on defaults; requiring more than 25 to differ keeps the reload
    // meaningful.
    EXPECT_GT (nonDefault, 25);

    ASSERT_TRUE (b.savePresetToFile (b.getUserFolder().getChildFile ("Everything.kvpreset")));
    // The save gives the new file a menu item, whose number is kept for reloading below.
    const auto savedId = presetId;

    choose (1);
    ASSERT_EQ (presetName, "-init-");
    choose (savedId);
    ASSERT_EQ (presetName, "Everything");

    for (const auto& id : ids)
    {
        const auto& range = host.apvts.getParameterRange (id);
        // The tolerance scales with each range: a 0 to 1 parameter allows 1e-6, a range 1000 wide
        // allows 0.001.
        EXPECT_NEAR (param (id), saved[id], (range.end - range.start) * 1e-6f) << id;
    }

    b.timerCallback();
    EXPECT_EQ (presetName, "Everything");
}

// The browser is built here with an empty callback instead of through makeBrowser; being a local,
// it is destroyed at the end of the test body, before TearDown runs.
TEST_F (KvPresetBrowser, EmptyAfterLoadCallbackIsNeverCalled)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });
    // the constructor asserts in debug builds; a release build must still not throw
    KV::PresetSelector b ("Tavrel", host.apvts, ids, presetName, presetPath, presetId, "1.2.1", {}, "preset_");
    b.setPrompts (std::make_unique<RecordingPrompts> (prompts));
    b.setSize (429, 26);

    // Setting the selected id and pumping messages takes the same path as a click; the load must
    // still apply feedback 0.1.
    b.presetBox.setSelectedId (2);
    EXPECT_NO_THROW (pumpMessages());
    EXPECT_NEAR (param ("feedback"), 0.1f, 1e-6f);
}
