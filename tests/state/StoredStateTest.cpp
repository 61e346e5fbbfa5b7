// A state stored by version 1.2.1 (slot A live with one sound, slot B waiting with another, "Bypass All"
// on, both slots' presets and the dry/wet lock) restores as it was saved, and saves again to the letter.
#include "StateTestHelpers.h"

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

TEST (StoredState, AStateStoredBy121RestoresAsSavedAndSavesTheSameText)
{
    const auto text = juce::File (TAVREL_TEST_FIXTURES_DIR).getChildFile ("state-1.2.1.xml").loadFileAsString();
    ASSERT_TRUE (text.startsWith ("<Params"));

    OstinelAudioProcessor p;
    restoreState (p, blockFromXml (text));

    EXPECT_TRUE (p.isAActive);
    expectLiveEquals (p, distinctRecord (5), "slot A, live");
    expectRecordEquals (p.presetParamsB, distinctRecord (6), "slot B, waiting");
    EXPECT_EQ (live (p, "bypassAll"), 1.0f);

    const auto s = Snapshot::of (p);
    EXPECT_EQ (s.nameA, "Warm");
    EXPECT_EQ (s.nameB, "Wide");
    EXPECT_EQ (s.idA, 3);
    EXPECT_EQ (s.idB, 9);
    EXPECT_EQ (s.pathA, "/presets/Ambient/Warm.kvpreset");
    EXPECT_EQ (s.pathB, "/presets/User/Wide.kvpreset");
    EXPECT_TRUE (s.lock);

    const auto block = saveState (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), text);

    // The waiting slot plays its own sound.
    setSwitch (p, "b", 1.0f);
    expectLiveEquals (p, distinctRecord (6), "slot B, live");
}
} // namespace
