// Loads the built VST3 and LV2 bundles the way a host does and checks what a host sees.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "IgnoreXErrors.h"

#include <cstdlib>
#include <map>

namespace
{
struct ExpectedParam
{
    const char* name;
    float normalisedDefault;
};

const ExpectedParam expectedParams[] = {
    { "Tape", 0.0f }, { "Diffusion Amount", 0.0f }, { "Diffusion Size", 0.0f }, { "Duck", 0.0f },
    { "Duck Attack", 0.5f }, { "Duck Release", 0.5f }, { "Feedback", 0.5f }, { "Modulation Amount", 0.0f },
    { "Modulation Rate", 0.0f }, { "Time Ms", 1.0f }, { "Dry", 1.0f }, { "Wet", 1.0f }, { "Distortion", 0.0f },
    { "Low Cut", 0.0f }, { "High Cut", 1.0f }, { "Spread", 0.5f }, { "Echo Offset", 0.0f },
    { "Time Sync Normal", 0.0f }, { "Time Sync Triplet", 0.0f }, { "Time Sync Dotted", 0.0f }, { "Mode", 0.0f },
    { "Distortion Function", 0.0f }, { "Diffusion Quality", 1.0f }, { "Feedback Filter", 0.0f },
    { "Post Distortion", 0.0f }, { "ms", 1.0f }, { "nrm", 0.0f }, { "trip", 0.0f }, { "dot", 0.0f },
    { "PiPo", 0.0f }, { "Mono", 0.0f }, { "A", 1.0f }, { "B", 0.0f }, { "Bypass All", 0.0f },
};

constexpr double testSampleRate = 48000.0;
constexpr int testBlockSize = 512;

using tavrel::hosting::findParameter;
using tavrel::hosting::Format;

// LV2 hands parameter changes over while processing, so each side of the round trip runs a block.
void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, testBlockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

using Expected = std::vector<std::pair<juce::String, float>>;

/** After a restore: the plug-in tells the host what it restored on its own message thread, a little later,
    and JUCE's LV2 host hears of it with the next block (its VST3 host reads every value back during the
    restore itself). Blocks run until the host reads what is expected, for a few seconds at most. */
void waitUntilHeard (juce::AudioPluginInstance& instance, const Expected& expected)
{
    const auto heard = [&]
    {
        for (const auto& [name, value] : expected)
            if (auto* param = findParameter (instance, name); param == nullptr || std::abs (param->getValue() - value) > 1.0e-4f)
                return false;

        return true;
    };

    runOneBlock (instance);

    for (int i = 0; i < 300 && ! heard(); ++i)
    {
        juce::Thread::sleep (10);
        runOneBlock (instance);
    }
}

/** The plug-in's editor in a window on screen, as a host shows it; nullptr if the plug-in made none. X
    errors are ignored from here on: the plug-in opens its display connection as its editor is made and
    shown, which undoes any earlier handler. */
std::unique_ptr<juce::DocumentWindow> showEditor (juce::AudioPluginInstance& instance)
{
    auto* editor = instance.createEditorIfNeeded();

    if (editor == nullptr)
        return nullptr;

    tavrel::hosting::ignoreXErrors();
    auto window = std::make_unique<juce::DocumentWindow> ("Tavrel", juce::Colours::black, 0);
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (editor, true);
    window->setVisible (true);
    tavrel::hosting::ignoreXErrors();
    return window;
}

std::string formatName (const testing::TestParamInfo<Format>& info)
{
    return tavrel::hosting::nameOf (info.param).toStdString();
}

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    // The LV2 bundle is linked into ~/.lv2, below the test's own HOME.
    void SetUp() override
    {
        plugin = std::make_unique<tavrel::hosting::HostedPlugin> (GetParam(), tavrel::hosting::builtTavrel());
        ASSERT_TRUE (plugin->isFound()) << plugin->getError();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        auto instance = plugin->createInstance (testSampleRate, testBlockSize);
        EXPECT_NE (instance, nullptr) << plugin->getError();
        return instance;
    }

    /** A new instance, prepared as a host prepares one to play. */
    std::unique_ptr<juce::AudioPluginInstance> preparedInstance()
    {
        auto instance = createInstance();

        if (instance != nullptr)
            instance->prepareToPlay (testSampleRate, testBlockSize);

        return instance;
    }

    /** What a project reload brings back of a saved state, once the host reads what is expected. */
    std::unique_ptr<juce::AudioPluginInstance> reloaded (const juce::MemoryBlock& state, const Expected& expected)
    {
        auto instance = preparedInstance();

        if (instance != nullptr)
        {
            instance->setStateInformation (state.getData(), (int) state.getSize());
            waitUntilHeard (*instance, expected);
        }

        return instance;
    }

    std::unique_ptr<tavrel::hosting::HostedPlugin> plugin;
};
} // namespace

TEST_P (HostedPlugin, ShowsItsIdentityAndParameters)
{
    const auto& description = plugin->getDescription();
    EXPECT_EQ (description.name, "Tavrel");
    EXPECT_EQ (description.manufacturerName, "Korvane");
    EXPECT_FALSE (description.isInstrument);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Tavrel");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // The 34 of the plug-in, plus at most the wrapper's own bypass.
    const auto& params = instance->getParameters();
    EXPECT_GE (params.size(), (int) std::size (expectedParams));
    EXPECT_LE (params.size(), (int) std::size (expectedParams) + 1);
    for (const auto& expected : expectedParams)
    {
        SCOPED_TRACE (expected.name);
        auto* param = findParameter (*instance, expected.name);
        ASSERT_NE (param, nullptr);
        EXPECT_NEAR (param->getDefaultValue(), expected.normalisedDefault, 1.0e-4f);
        EXPECT_NEAR (param->getValue(), expected.normalisedDefault, 1.0e-4f);
    }

    // The VST3 wrapper keeps the plug-in's own order.
    if (GetParam() == Format::vst3)
    {
        for (int i = 0; i < (int) std::size (expectedParams); ++i)
            EXPECT_EQ (params[i]->getName (100), expectedParams[i].name);
    }
}

TEST_P (HostedPlugin, AgreesOnMatchingMonoOrStereoLayoutsOnly)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    using Set = juce::AudioChannelSet;

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));

    // LV2 ports are fixed by the manifest, so only the VST3 wrapper can switch to mono.
    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    }
}

TEST_P (HostedPlugin, BypassAllPassesOneStereoBlockThroughUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* bypassAll = findParameter (*instance, "Bypass All");
    ASSERT_NE (bypassAll, nullptr);
    bypassAll->setValueNotifyingHost (1.0f);
    instance->prepareToPlay (testSampleRate, testBlockSize);

    juce::AudioBuffer<float> buffer (2, testBlockSize);
    juce::Random rng (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < testBlockSize; ++i)
            buffer.setSample (ch, i, rng.nextFloat() - 0.5f);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < testBlockSize; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;

    instance->releaseResources();
}

TEST_P (HostedPlugin, StateSurvivesASaveAndRestore)
{
    auto original = preparedInstance();
    ASSERT_NE (original, nullptr);

    // Floats, an integer and a boolean; the slot swap itself is left to the processor's own tests.
    const std::pair<const char*, float> changes[] = { { "Feedback", 0.25f }, { "Low Cut", 0.3f }, { "Mode", 0.5f }, { "Mono", 1.0f } };
    for (const auto& [name, value] : changes)
    {
        auto* param = findParameter (*original, name);
        ASSERT_NE (param, nullptr) << name;
        param->setValueNotifyingHost (value);
    }

    std::map<juce::String, float> expected;
    for (const auto& p : expectedParams)
        expected[p.name] = findParameter (*original, p.name)->getValue();

    runOneBlock (*original);
    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    original.reset();

    auto restored = reloaded (state, { expected.begin(), expected.end() });
    ASSERT_NE (restored, nullptr);

    for (const auto& [name, value] : expected)
    {
        auto* param = findParameter (*restored, name);
        ASSERT_NE (param, nullptr) << name;
        EXPECT_NEAR (param->getValue(), value, 1.0e-4f) << name;
    }
}


namespace
{
/** After the host has automated "A" or "B": blocks and the message loop run until the plug-in has told the
    host that the other one went off. The plug-in switches at once and tells the host from its message
    thread, which LV2 hears of with the next block; JUCE's VST3 host hands what it hears on to the plug-in's
    controller from a 60 Hz timer, so it is given time for that too. */
void settleSwitch (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& other)
{
    for (int i = 0; i < 200 && other.getValue() != 0.0f; ++i)
    {
        runOneBlock (instance);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    runOneBlock (instance);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    runOneBlock (instance);
}

juce::MemoryBlock saveStateOf (juce::AudioPluginInstance& instance)
{
    runOneBlock (instance);
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}
} // namespace

TEST_P (HostedPlugin, SwitchingSlotsFromTheHostLosesNoSound)
{
    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);
    findParameter (*instance, "Feedback")->setValueNotifyingHost (0.9f); // slot A's sound
    runOneBlock (*instance);

    // A generic control turned off and on again while A is live.
    findParameter (*instance, "A")->setValueNotifyingHost (0.0f);
    runOneBlock (*instance);
    findParameter (*instance, "A")->setValueNotifyingHost (1.0f);

    auto second = reloaded (saveStateOf (*instance), { { "Feedback", 0.9f } });
    ASSERT_NE (second, nullptr);
    EXPECT_NEAR (findParameter (*second, "Feedback")->getValue(), 0.9f, 1.0e-4f);

    // Slot B still holds its own sound (the default), not A's.
    findParameter (*second, "B")->setValueNotifyingHost (1.0f);
    auto third = reloaded (saveStateOf (*second), { { "Feedback", 0.5f }, { "B", 1.0f }, { "A", 0.0f } });
    ASSERT_NE (third, nullptr);
    EXPECT_NEAR (findParameter (*third, "Feedback")->getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (findParameter (*third, "B")->getValue(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (findParameter (*third, "A")->getValue(), 0.0f, 1.0e-4f);
}

TEST_P (HostedPlugin, AfterAnAutomatedSwitchTheHostReadsWhatThePluginHolds)
{
    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);

    auto& a = *findParameter (*instance, "A");
    auto& b = *findParameter (*instance, "B");
    auto& feedback = *findParameter (*instance, "Feedback");
    auto& mode = *findParameter (*instance, "Mode");

    // Slot A's sound; slot B waits with the defaults.
    feedback.setValueNotifyingHost (0.9f);
    mode.setValueNotifyingHost (0.5f);
    runOneBlock (*instance);

    const auto automate = [&instance] (juce::AudioProcessorParameter& param, float value,
                                       juce::AudioProcessorParameter& other)
    {
        param.setValueNotifyingHost (value);
        settleSwitch (*instance, other);
    };

    automate (b, 1.0f, a);
    EXPECT_EQ (a.getValue(), 0.0f);
    EXPECT_EQ (b.getValue(), 1.0f);
    EXPECT_NEAR (feedback.getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (mode.getValue(), 0.0f, 1.0e-4f);

    automate (a, 1.0f, b);
    EXPECT_EQ (a.getValue(), 1.0f);
    EXPECT_EQ (b.getValue(), 0.0f);
    EXPECT_NEAR (feedback.getValue(), 0.9f, 1.0e-4f);
    EXPECT_NEAR (mode.getValue(), 0.5f, 1.0e-4f);

    // A save now holds what the host reads.
    auto other = reloaded (saveStateOf (*instance), { { "A", 1.0f }, { "B", 0.0f }, { "Feedback", 0.9f } });
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (findParameter (*other, "A")->getValue(), 1.0f);
    EXPECT_EQ (findParameter (*other, "B")->getValue(), 0.0f);
    EXPECT_NEAR (findParameter (*other, "Feedback")->getValue(), 0.9f, 1.0e-4f);
}

TEST_P (HostedPlugin, RestoredSwitchesReadBackExactlyAsStored)
{
    const char* switches[] { "ms", "nrm", "dot", "PiPo", "Mono", "Feedback Filter", "Post Distortion" };

    auto source = preparedInstance();
    ASSERT_NE (source, nullptr);
    for (const auto* name : switches)
        findParameter (*source, name)->setValueNotifyingHost (1.0f);
    const auto state = saveStateOf (*source);

    // Raw values that read as on but are not 1, as a host's automation can leave them.
    auto target = preparedInstance();
    ASSERT_NE (target, nullptr);
    for (const auto* name : switches)
        findParameter (*target, name)->setValueNotifyingHost (0.52f);
    runOneBlock (*target);

    target->setStateInformation (state.getData(), (int) state.getSize());
    Expected on;
    for (const auto* name : switches)
        on.emplace_back (name, 1.0f);
    waitUntilHeard (*target, on);

    for (const auto* name : switches)
        EXPECT_NEAR (findParameter (*target, name)->getValue(), 1.0f, 1.0e-4f) << name;
}

// Opening the editor needs an X display; CTest runs this test under xvfb-run when that is installed.
TEST_P (HostedPlugin, EditorOpensAtTheStoredWidthAndKeepsIt)
{
    if (juce::String (std::getenv ("DISPLAY")).isEmpty())
        GTEST_SKIP() << "no X display";

    // The editor's settings file, below the test's own HOME.
    const auto settingsFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Korvane/Tavrel.preferences");
    const auto storedWidth = [&]
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile (settingsFile, options).getValue ("width");
    };

    for (const int width : { 880, 550, 1001 })
    {
        SCOPED_TRACE (width);
        {
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile settings (settingsFile, options);
            settings.setValue ("width", width);
            ASSERT_TRUE (settings.save());
        }

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        // The wrappers settle the size once the editor is on screen.
        auto window = showEditor (*instance);
        ASSERT_NE (window, nullptr);
        auto* editor = window->getContentComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_LE (std::abs (editor->getHeight() - width / 1.5), 0.5) << "height " << editor->getHeight();

        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (storedWidth(), juce::String (width));
        instance.reset();
    }
}

TEST_P (HostedPlugin, WritesAfterAnAutomatedSwitchBelongToTheSlotSwitchedTo)
{
    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);

    auto& a = *findParameter (*instance, "A");
    auto& b = *findParameter (*instance, "B");
    auto& dry = *findParameter (*instance, "Dry");

    const auto settle = [&instance] (juce::AudioProcessorParameter& other) { settleSwitch (*instance, other); };

    // A holds Dry 0.8 and B 0.6.
    dry.setValueNotifyingHost (0.8f);
    runOneBlock (*instance);
    b.setValueNotifyingHost (1.0f);
    settle (a);
    dry.setValueNotifyingHost (0.6f);
    runOneBlock (*instance);
    a.setValueNotifyingHost (1.0f);
    settle (b);
    ASSERT_NEAR (dry.getValue(), 0.8f, 1.0e-4f);

    // The host switches to B and automates Dry right after, block after block.
    b.setValueNotifyingHost (1.0f);
    for (int i = 0; i < 40; ++i)
    {
        dry.setValueNotifyingHost (0.2f);
        runOneBlock (*instance);
    }

    settle (a);
    EXPECT_EQ (b.getValue(), 1.0f);
    EXPECT_NEAR (dry.getValue(), 0.2f, 1.0e-4f);

    // A kept its own Dry.
    a.setValueNotifyingHost (1.0f);
    settle (b);
    EXPECT_EQ (a.getValue(), 1.0f);
    EXPECT_NEAR (dry.getValue(), 0.8f, 1.0e-4f);
}

TEST_P (HostedPlugin, RandomisedSaveAndRestoreWithItsEditorOpenReadsBackWhatWasSaved)
{
    // A validator's randomised state test: every parameter, "A" and "B" among them, set at random; the
    // state saved soon after and every parameter read; other random values set; the state restored; every
    // parameter read back at once. With its editor open, the host's thread is the plug-in's message thread,
    // as in a validator that has tested the editor first. Through LV2, JUCE's host keeps its own cached
    // values after any plug-in's restore, so only VST3 can show it.
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "JUCE's LV2 host does not read parameters back after a restore";

    if (juce::String (std::getenv ("DISPLAY")).isEmpty())
        GTEST_SKIP() << "no X display";

    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);

    auto window = showEditor (*instance);
    ASSERT_NE (window, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    juce::Random random (20261214);
    auto& params = instance->getParameters();

    const auto setRandomValues = [&]
    {
        for (auto* p : params)
            if (p->getName (100) != "Bypass All" && p->isAutomatable())
                p->setValue (random.nextFloat());
    };

    // Random timing: nothing, a block, or a short run of the message loop.
    const auto wait = [&]
    {
        switch (random.nextInt (3))
        {
            case 0: break;
            case 1: runOneBlock (*instance); break;
            default: juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (20)); break;
        }
    };

    // Switches and whole numbers keep a host's raw value only up to their steps; the rest read back exactly.
    const juce::StringArray stepped { "A", "B", "Spread", "Time Sync Normal", "Time Sync Triplet", "Time Sync Dotted",
                                      "Mode", "Distortion Function", "Diffusion Quality" };

    for (int repeat = 0; repeat < 25; ++repeat)
    {
        SCOPED_TRACE ("repeat " + std::to_string (repeat));

        setRandomValues();
        wait();

        juce::MemoryBlock state;
        instance->getStateInformation (state);

        std::vector<float> saved;
        for (auto* p : params)
            saved.push_back (p->getValue());

        wait();
        setRandomValues();
        wait();

        instance->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < params.size(); ++i)
        {
            auto* p = params[i];
            if (p->isDiscrete() || stepped.contains (p->getName (100)))
                continue;
            EXPECT_NEAR (p->getValue(), saved[(size_t) i], 1.0e-4f) << p->getName (100).toStdString() << " not restored";
        }
    }

    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

TEST_P (HostedPlugin, AutomationHoldingAValueAcrossASwitchBelongsToTheSlotSwitchedTo)
{
    // Automation that holds its value writes it again before every block while the transport plays; JUCE's
    // wrappers pass a write on only when it differs from what the parameter holds. Held across a switch,
    // the value written is the one the slot left had, and it belongs to the slot switched to from the
    // first block after the switch.
    struct Playing : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setTimeInSamples (samples);
            return info;
        }

        juce::int64 samples = 0;
    };

    Playing transport;
    auto instance = preparedInstance();
    ASSERT_NE (instance, nullptr);
    instance->setPlayHead (&transport);

    auto& a = *findParameter (*instance, "A");
    auto& b = *findParameter (*instance, "B");
    auto& dry = *findParameter (*instance, "Dry");
    auto& wet = *findParameter (*instance, "Wet");

    // A constant input, so that with no echoes a block's last sample is the input times Dry.
    juce::AudioBuffer<float> buffer (2, testBlockSize);
    juce::MidiBuffer midi;
    const auto played = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, testBlockSize);
        instance->processBlock (buffer, midi);
        transport.samples += testBlockSize;
        return buffer.getSample (0, testBlockSize - 1) / 0.5f;
    };

    // Both slots without echoes; A with Dry 0.8, B with its default 1.0.
    wet.setValueNotifyingHost (0.0f);
    b.setValueNotifyingHost (1.0f);
    settleSwitch (*instance, a);
    wet.setValueNotifyingHost (0.0f);
    a.setValueNotifyingHost (1.0f);
    settleSwitch (*instance, b);
    dry.setValueNotifyingHost (0.8f);
    played();

    const auto holdAcrossSwitch = [&] (juce::AudioProcessorParameter& chosen, float held)
    {
        chosen.setValueNotifyingHost (1.0f);
        played();

        for (int block = 3; block <= 40; ++block)
        {
            dry.setValueNotifyingHost (held);
            const auto level = played();
            if (block > 3)
            {
                ASSERT_NEAR (level, held, 1.0e-3f) << "block " << block;
            }
        }
    };

    // To B, holding A's Dry: B plays and keeps 0.8.
    holdAcrossSwitch (b, 0.8f);
    if (auto other = reloaded (saveStateOf (*instance), { { "B", 1.0f }, { "Dry", 0.8f } }))
    {
        EXPECT_EQ (findParameter (*other, "B")->getValue(), 1.0f);
        EXPECT_NEAR (findParameter (*other, "Dry")->getValue(), 0.8f, 1.0e-4f);
    }

    // B's Dry moved to 0.6, then back to A holding it: A plays and keeps 0.6. In between, the host's
    // message loop runs, as it does between a user's actions.
    settleSwitch (*instance, a);
    dry.setValueNotifyingHost (0.6f);
    played();
    holdAcrossSwitch (a, 0.6f);
    if (auto other = reloaded (saveStateOf (*instance), { { "A", 1.0f }, { "Dry", 0.6f } }))
    {
        EXPECT_EQ (findParameter (*other, "A")->getValue(), 1.0f);
        EXPECT_NEAR (findParameter (*other, "Dry")->getValue(), 0.6f, 1.0e-4f);
    }

    instance->setPlayHead (nullptr);
}

TEST_P (HostedPlugin, AStateAHostStoredWith121RestoresAsItWasSaved)
{
    // Stored by a host through this format with version 1.2.1: slot B live with one sound, slot A waiting
    // with another, "Bypass All" on. Beside it, every parameter as the host read it once restored, with B
    // live and after switching to A.
    const auto fixtures = juce::File (TAVREL_TEST_FIXTURES_DIR);
    const auto name = tavrel::hosting::nameOf (GetParam()).toLowerCase() + "-state-1.2.1";

    const auto expected = [&fixtures, &name] (const char* which)
    {
        Expected values;
        juce::StringArray lines;
        lines.addLines (fixtures.getChildFile (name + which).loadFileAsString());

        for (const auto& line : lines)
            if (line.containsChar ('\t'))
                values.emplace_back (line.upToFirstOccurrenceOf ("\t", false, false),
                                     line.fromFirstOccurrenceOf ("\t", false, false).getFloatValue());

        return values;
    };

    const auto expectHeard = [] (juce::AudioPluginInstance& instance, const Expected& values)
    {
        ASSERT_GT (values.size(), (size_t) 30);
        for (const auto& [paramName, value] : values)
        {
            auto* param = findParameter (instance, paramName);
            ASSERT_NE (param, nullptr) << paramName;
            EXPECT_NEAR (param->getValue(), value, 1.0e-5f) << paramName;
        }
    };

    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (fixtures.getChildFile (name + ".b64").loadFileAsString()));

    const auto bLive = expected ("-b-live.txt");
    auto instance = reloaded (state, bLive);
    ASSERT_NE (instance, nullptr);
    expectHeard (*instance, bLive);

    const auto aLive = expected ("-a-live.txt");
    findParameter (*instance, "A")->setValueNotifyingHost (1.0f);
    waitUntilHeard (*instance, aLive);
    expectHeard (*instance, aLive);
}

TEST_P (HostedPlugin, TheFirstBlockAfterARestoreGivesTheHostEveryRestoredValue)
{
    // Saved with B live and every sound parameter away from its default, then restored into a fresh
    // instance: the host reads every restored value after one block, whether or not the plug-in's message
    // thread has run meanwhile.
    auto source = preparedInstance();
    ASSERT_NE (source, nullptr);
    findParameter (*source, "B")->setValueNotifyingHost (1.0f);
    settleSwitch (*source, *findParameter (*source, "A"));

    for (const auto& p : expectedParams)
        if (juce::String (p.name) != "A" && juce::String (p.name) != "B" && juce::String (p.name) != "Bypass All")
            findParameter (*source, p.name)->setValueNotifyingHost (p.normalisedDefault < 0.5f ? 0.75f : 0.25f);

    findParameter (*source, "Feedback")->setValueNotifyingHost (0.9f);
    const auto state = saveStateOf (*source);
    source.reset();

    // What the host reads once everything has settled.
    std::vector<float> settled;
    {
        auto reference = reloaded (state, { { "Feedback", 0.9f }, { "B", 1.0f } });
        ASSERT_NE (reference, nullptr);
        for (int i = 0; i < 10; ++i)
        {
            runOneBlock (*reference);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        for (const auto& p : expectedParams)
            settled.push_back (findParameter (*reference, p.name)->getValue());
    }

    for (const bool messageLoopRuns : { false, true })
    {
        SCOPED_TRACE (messageLoopRuns ? "the message loop runs" : "no message loop");
        auto target = preparedInstance();
        ASSERT_NE (target, nullptr);
        ASSERT_EQ (findParameter (*target, "Feedback")->getValue(), 0.5f);
        target->setStateInformation (state.getData(), (int) state.getSize());

        if (messageLoopRuns)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        runOneBlock (*target);

        for (size_t i = 0; i < std::size (expectedParams); ++i)
            EXPECT_NEAR (findParameter (*target, expectedParams[i].name)->getValue(), settled[i], 1.0e-4f)
                << expectedParams[i].name;

        EXPECT_NEAR (findParameter (*target, "Feedback")->getValue(), 0.9f, 1.0e-4f);
        EXPECT_EQ (findParameter (*target, "A")->getValue(), 0.0f);
        EXPECT_EQ (findParameter (*target, "B")->getValue(), 1.0f);
    }
}

TEST_P (HostedPlugin, AfterRepeatedWritesTheEditorOpensOnWhatTheHostWrote)
{
    // A host writes Mode 4, A off and B on, prepares, writes the same again, runs a block and opens the
    // editor, every time with B live and saved so. The plug-in tells the switch's own mode (slot B's, 1)
    // from its own message thread before the second writes. JUCE's LV2 host passes values on only with
    // blocks, and the plug-in plays and saves the host's Mode 4. JUCE's VST3 host keeps what it is told
    // off its own message thread in a queue for the plug-in's controller and hands it back from its 60 Hz
    // timer, here while the editor opens, after its own later Mode 4: the plug-in gets Mode 1 as a write
    // like any other, and its editor shows what it then plays.
    if (juce::String (std::getenv ("DISPLAY")).isEmpty())
        GTEST_SKIP() << "no X display";

    for (int run = 0; run < 5; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        auto& mode = *findParameter (*instance, "Mode");
        auto& a = *findParameter (*instance, "A");
        auto& b = *findParameter (*instance, "B");
        const auto write = [&]
        {
            mode.setValueNotifyingHost (0.75f);
            a.setValueNotifyingHost (0.0f);
            b.setValueNotifyingHost (1.0f);
        };

        // The plug-in's own message thread tells meanwhile; the host's loop does not run.
        write();
        juce::Thread::sleep (50);
        instance->prepareToPlay (testSampleRate, testBlockSize);
        write();
        runOneBlock (*instance);

        auto window = showEditor (*instance);
        ASSERT_NE (window, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        for (int i = 0; i < 3; ++i)
        {
            runOneBlock (*instance);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        EXPECT_EQ (a.getValue(), 0.0f);
        EXPECT_EQ (b.getValue(), 1.0f);
        if (GetParam() == Format::lv2)
        {
            EXPECT_NEAR (mode.getValue(), 0.75f, 1.0e-4f);
        }

        const auto state = saveStateOf (*instance);
        window.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        instance.reset();

        auto other = reloaded (state, { { "B", 1.0f } });
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (findParameter (*other, "B")->getValue(), 1.0f);
        EXPECT_EQ (findParameter (*other, "A")->getValue(), 0.0f);

        if (GetParam() == Format::lv2)
        {
            EXPECT_NEAR (findParameter (*other, "Mode")->getValue(), 0.75f, 1.0e-4f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);
