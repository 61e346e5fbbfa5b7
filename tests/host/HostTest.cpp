// Loads the built VST3 and LV2 bundles the way a host does and checks what a host sees.
#include <JuceHeader.h>
#include <gtest/gtest.h>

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

enum class Format { vst3, lv2 };

std::string formatName (const testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "VST3" : "LV2";
}

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Format::vst3)
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            identifier = TAVREL_VST3_BUNDLE;
        }
        else
        {
            // JUCE's LV2 host searches ~/.lv2 among a few system folders; HOME is the test's own.
            const auto lv2Dir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");
            ASSERT_TRUE (lv2Dir.createDirectory());
            const juce::File bundle (TAVREL_LV2_BUNDLE);
            ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile());
            ASSERT_TRUE (bundle.createSymbolicLink (lv2Dir.getChildFile ("Tavrel.lv2"), true));
            format = std::make_unique<juce::LV2PluginFormat>();
            identifier = TAVREL_LV2_URI;
        }

        format->findAllTypesForFile (descriptions, identifier);
        ASSERT_EQ (descriptions.size(), 1) << "no plug-in found at " << identifier;
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*descriptions[0], testSampleRate, testBlockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
} // namespace

TEST_P (HostedPlugin, ShowsItsIdentityAndParameters)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Tavrel");
    EXPECT_EQ (description.manufacturerName, "Korvane");
    EXPECT_FALSE (description.isInstrument);

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Tavrel");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), (int) std::size (expectedParams));
    for (int i = 0; i < params.size(); ++i)
    {
        SCOPED_TRACE (expectedParams[i].name);
        EXPECT_EQ (params[i]->getName (100), expectedParams[i].name);
        EXPECT_NEAR (params[i]->getDefaultValue(), expectedParams[i].normalisedDefault, 1.0e-4f);
        EXPECT_NEAR (params[i]->getValue(), expectedParams[i].normalisedDefault, 1.0e-4f);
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
        EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
}

TEST_P (HostedPlugin, PassesOneStereoBlockThroughUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (testSampleRate, testBlockSize);

    juce::AudioBuffer<float> buffer (2, testBlockSize);
    juce::Random rng (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < testBlockSize; ++i)
            buffer.setSample (ch, i, rng.nextFloat() - 0.5f);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // The first echo is a second away, so the first block is the dry input.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < testBlockSize; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-6f) << "channel " << ch << " sample " << i;

    instance->releaseResources();
}

TEST_P (HostedPlugin, StateSurvivesASaveAndRestore)
{
    auto original = createInstance();
    ASSERT_NE (original, nullptr);

    // Feedback, Mode, Mono and B: one float, one integer and two booleans.
    const int changed[] = { 6, 20, 30, 32 };
    const float values[] = { 0.25f, 0.5f, 1.0f, 1.0f };
    for (size_t i = 0; i < std::size (changed); ++i)
        original->getParameters()[changed[i]]->setValueNotifyingHost (values[i]);

    std::vector<float> expected;
    for (auto* p : original->getParameters())
        expected.push_back (p->getValue());

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    original.reset();

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    const auto& params = restored->getParameters();
    ASSERT_EQ ((size_t) params.size(), expected.size());
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR (params[i]->getValue(), expected[(size_t) i], 1.0e-4f) << params[i]->getName (100);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);
