// The editor's 16 ms timer: meters, the one-time start of the preset browsers, repaint requests, and
// keeping the lock and the shown browser in step with a state the host restores while the window is open.
#include "EditorTestHelpers.h"
#include "RepaintRecorder.h"

using namespace tavrel::test;

TEST_F (EditorTest, TimerRunsEvery16Milliseconds)
{
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 16);
}

TEST_F (EditorTest, TimerFeedsTheMetersClampedToTheirRange)
{
    processor.meterLevelL = 0.5f;
    processor.meterLevelR = 1.7f;
    tick();
    EXPECT_FLOAT_EQ (editor->mainControls.leftMeter.getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (editor->mainControls.rightMeter.getLevel(), 1.0f);

    processor.meterLevelL = -0.2f;
    processor.meterLevelR = 0.25f;
    tick();
    EXPECT_FLOAT_EQ (editor->mainControls.leftMeter.getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (editor->mainControls.rightMeter.getLevel(), 0.25f);
}

TEST_F (EditorTest, BrowsersStartOnceAfterPreparationWithTheLockRestored)
{
    // A stored preset number without a file behind it: starting a browser falls back to "-init-" (1),
    // which shows whether and when it was started.
    processor.presetIdA = 5;
    processor.presetIdB = 6;
    processor.lockDryWet = true;

    for (int i = 0; i < 3; ++i)
        tick();

    EXPECT_FALSE (editor->presetsInitialised);
    EXPECT_EQ (processor.presetIdA, 5);
    EXPECT_EQ (processor.presetIdB, 6);
    EXPECT_FALSE (editor->lockButton.getToggleState());
    EXPECT_TRUE (topBar().presetSelectorA.lockedParams.empty());

    prepare();
    tick();

    EXPECT_TRUE (editor->presetsInitialised);
    EXPECT_EQ (processor.presetIdA, 1);
    EXPECT_EQ (processor.presetIdB, 1);
    EXPECT_TRUE (editor->lockButton.getToggleState());
    const std::vector<juce::String> dryWet { "dry", "wet" };
    EXPECT_EQ (topBar().presetSelectorA.lockedParams, dryWet);
    EXPECT_EQ (topBar().presetSelectorB.lockedParams, dryWet);

    // Only once per editor.
    processor.presetIdA = 7;
    tick();
    EXPECT_EQ (processor.presetIdA, 7);

    // A new editor starts its browsers again.
    closeEditor();
    openEditor();
    tick();
    EXPECT_EQ (processor.presetIdA, 1);
}

TEST_F (EditorTest, TimerLowersTheRepaintRequest)
{
    processor.needsRepaint = true;
    tick();
    EXPECT_FALSE (processor.needsRepaint.load());

    setParam ("mode", 3.0f); // the processor asks for a repaint on a change of mode
    EXPECT_TRUE (processor.needsRepaint.load());
    tick();
    EXPECT_FALSE (processor.needsRepaint.load());
}

TEST_F (EditorTest, LockFollowsAHostStateRestoredWhileTheEditorIsOpen)
{
    prepare();
    tick();
    ASSERT_FALSE (editor->lockButton.getToggleState());

    OstinelAudioProcessor other;
    other.lockDryWet = true;
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor.lockDryWet.load());
    tick();

    EXPECT_TRUE (editor->lockButton.getToggleState());
    const std::vector<juce::String> dryWet { "dry", "wet" };
    EXPECT_EQ (topBar().presetSelectorA.lockedParams, dryWet);
    EXPECT_EQ (topBar().presetSelectorB.lockedParams, dryWet);

    other.lockDryWet = false;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    tick();

    EXPECT_FALSE (editor->lockButton.getToggleState());
    EXPECT_TRUE (topBar().presetSelectorA.lockedParams.empty());
    EXPECT_TRUE (topBar().presetSelectorB.lockedParams.empty());
}

TEST_F (EditorTest, ShownBrowserFollowsTheLiveSlotOfARestoredState)
{
    prepare();
    tick();
    ASSERT_TRUE (topBar().presetSelectorA.isVisible());

    OstinelAudioProcessor other;
    setParameter (other.apvts, "b", 1.0f); // slot B live in the stored state
    other.tellChanges();
    ASSERT_FALSE (other.isAActive.load());
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();
    tick();

    EXPECT_EQ (processor.isAActive.load(), topBar().presetSelectorA.isVisible());
    EXPECT_NE (topBar().presetSelectorA.isVisible(), topBar().presetSelectorB.isVisible());
}

TEST_F (EditorTest, BypassFollowsTheParameterFromTheFirstPaint)
{
    EXPECT_FALSE (editor->bypassed);
    setParam ("bypassAll", 1.0f);
    EXPECT_TRUE (editor->bypassed);

    closeEditor();
    openEditor(); // already bypassed when the window opens
    EXPECT_TRUE (editor->bypassed);

    setParam ("bypassAll", 0.0f);
    EXPECT_FALSE (editor->bypassed);
}

TEST_F (EditorTest, OpeningOnAStoredPathToADeeplyNestedPresetFallsBackWithoutReadingIt)
{
    // A project whose state names a preset file nested 30,000 levels deep: the browsers read the file
    // when they start, and the parser's recursion ran the stack out every time the window opened.
    const juce::File presets (KV::PresetFiles::getPresetFolderPath ("Tavrel"));
    const auto deep = presets.getChildFile ("Set/Deep.kvpreset");
    const juce::ScopeGuard removeFiles { [&] { presets.getChildFile ("Set").deleteRecursively(); } };
    ASSERT_TRUE (deep.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (deep.replaceWithText (juce::String::repeatedString ("<a>", 30000)));

    OstinelAudioProcessor stored;
    {
        const juce::ScopedLock sl (stored.presetLock);
        stored.presetNameA = "Deep";
        stored.presetPathA = deep.getFullPathName();
        stored.presetIdA = 2;
    }
    setParameter (stored.apvts, "feedback", 0.8f);
    juce::MemoryBlock state;
    stored.getStateInformation (state);

    closeEditor();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    openEditor();
    prepare();
    tick();

    ASSERT_TRUE (editor->presetsInitialised);
    EXPECT_EQ (processor.presetIdA, 1); // no preset file to re-link to: "-init-" with the name kept
    EXPECT_EQ (processor.presetNameA, "Deep");
    EXPECT_EQ (processor.presetPathA, deep.getFullPathName());
    EXPECT_EQ (topBar().presetSelectorA.getLastLoadedPreset().getNumAttributes(), 0);
    EXPECT_NEAR (param ("feedback"), 0.8f, 1e-6f);
}

TEST_F (EditorTest, OpensNormallyWithAPresetCategoryLinkedToTheWholeDisk)
{
    // A category holding a link to "/" made both browsers walk the whole file system, as they were built
    // and again as they started; /proc/self leads to the process's threads, files and "/" once more.
    const juce::File presets (KV::PresetFiles::getPresetFolderPath ("Tavrel"));
    const auto set = presets.getChildFile ("Set");
    const juce::ScopeGuard removeFiles { [&] { set.deleteRecursively(); } };
    ASSERT_TRUE (set.createDirectory().wasOk());
    juce::XmlElement alpha ("xmlToSave");
    alpha.setAttribute ("preset_feedback", 0.2);
    ASSERT_TRUE (alpha.writeTo (set.getChildFile ("Alpha.kvpreset")));
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (set.getChildFile ("disk"), true));
    ASSERT_TRUE (juce::File ("/proc/self").createSymbolicLink (set.getChildFile ("proc"), true));

    {
        const juce::ScopedLock sl (processor.presetLock);
        processor.presetNameA = "Alpha";
        processor.presetPathA = set.getChildFile ("Alpha.kvpreset").getFullPathName();
        processor.presetIdA = 2;
    }

    closeEditor();
    openEditor();
    prepare();
    tick();

    EXPECT_EQ (editor->getWidth(), 880);
    ASSERT_TRUE (editor->presetsInitialised);
    EXPECT_EQ (processor.presetIdA, 2); // re-linked to the file by its path
    EXPECT_EQ (topBar().presetSelectorA.getMenuFile (2), set.getChildFile ("Alpha.kvpreset"));
    EXPECT_NEAR (topBar().presetSelectorA.getLastLoadedPreset().getDoubleAttribute ("preset_feedback"), 0.2, 1e-9);
}

TEST_F (EditorTest, IdleTicksRepaintNothingAndAMeterChangeRepaintsOnlyInsideTheMeter)
{
    prepare();
    auto& recorder = RepaintRecorder::attachTo (*editor);
    processor.meterLevelL = 0.4f;
    processor.meterLevelR = 0.2f;
    tick(); // starts the browsers and shows the levels
    pumpMessages();

    // Steady levels with the peaks held, no repaint request, nothing new from a browser.
    recorder.clear();
    for (int i = 0; i < 50; ++i)
        tick();
    EXPECT_EQ (recorder.requests(), 0);

    // Silence: the bars drop, the held peaks fall to rest (60 ticks of hold, then about 25 falling);
    // from then on nothing is repainted.
    processor.meterLevelL = 0.0f;
    processor.meterLevelR = 0.0f;
    for (int i = 0; i < 120; ++i)
        tick();
    ASSERT_EQ (editor->mainControls.leftMeter.getPeak(), 0.0f);
    recorder.clear();
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ (recorder.requests(), 0);

    // A new level repaints part of its own meter and nothing else.
    processor.meterLevelL = 0.3f;
    tick();
    const auto& meter = editor->mainControls.leftMeter;
    const auto meterBounds = editor->getLocalArea (&meter, meter.getLocalBounds());
    EXPECT_EQ (recorder.wholeRepaints, 0);
    ASSERT_GT (recorder.areas.size(), 0);
    for (const auto& area : recorder.areas)
    {
        EXPECT_TRUE (meterBounds.contains (area)) << area.toString() << " outside " << meterBounds.toString();
        EXPECT_LT (area.getHeight(), meterBounds.getHeight());
    }

    // The processor's request repaints the whole window once.
    recorder.clear();
    processor.needsRepaint = true;
    tick();
    tick();
    EXPECT_EQ (recorder.wholeRepaints, 1);
    EXPECT_EQ (recorder.areas.size(), 0);

    editor->setCachedComponentImage (nullptr);
}
