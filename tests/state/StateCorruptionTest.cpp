// Damaged, foreign and random state blocks: a seeded table of them, none of which may crash or let a value
// outside its range (or a NaN) into the parameters.
#include "StateTestHelpers.h"

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Every parameter and every waiting-slot number is finite and every parameter within its range. */
void expectSane (OstinelAudioProcessor& p)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        const auto v = ranged->convertFrom0to1 (ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (v)) << ranged->paramID;
        EXPECT_GE (v, range.start) << ranged->paramID;
        EXPECT_LE (v, range.end) << ranged->paramID;
    }
    for (const auto& f : recordFields())
    {
        EXPECT_TRUE (std::isfinite (fieldValue (p.presetParamsA, f))) << f.id;
        EXPECT_TRUE (std::isfinite (fieldValue (p.presetParamsB, f))) << f.id;
    }
}

/** A block with JUCE's header around any text, so that the text itself reaches the XML parser. */
juce::MemoryBlock blockAroundText (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // JUCE's marker for XML state
    out.writeInt ((int) text.getSize());
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blockAroundText (const juce::String& text)
{
    return blockAroundText (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::MemoryBlock randomBytes (juce::Random& r, size_t size)
{
    juce::MemoryBlock block (size);
    r.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

class StateCorruption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLive (source, distinctRecord (6));
        setWaitingB (source, distinctRecord (7));
        {
            const juce::ScopedLock sl (source.presetLock);
            source.presetNameA = "Source A";
            source.presetPathB = "/presets/B.kvpreset";
            source.presetIdB = 9;
        }
        valid = saveState (source);

        arrange (target);
        before = Snapshot::of (target);
    }

    /** The state a restore target starts from: a sound of its own in each slot, preset members, the lock. */
    static void arrange (OstinelAudioProcessor& p)
    {
        setLive (p, distinctRecord (8));
        setWaitingB (p, distinctRecord (9));
        {
            const juce::ScopedLock sl (p.presetLock);
            p.presetNameA = "Target A";
            p.presetIdA = 3;
        }
        p.lockDryWet = true;
    }

    /** Restores a block that must be refused: the target stays exactly as it was. */
    void expectRefused (const juce::MemoryBlock& block, const juce::String& what)
    {
        SCOPED_TRACE (what.toStdString());
        restoreState (target, block);
        EXPECT_TRUE (Snapshot::of (target) == before);
    }

    OstinelAudioProcessor source, target;
    juce::MemoryBlock valid;
    Snapshot before;
    juce::Random random { 0x5eed };
};

TEST_F (StateCorruption, TruncatedBlocksAreRefusedUnlessTheDocumentIsWhole)
{
    restoreState (target, valid);
    const auto whole = Snapshot::of (target);
    ASSERT_FALSE (whole == before);

    const auto size = (int) valid.getSize();
    for (int length = 0; length < size; length += juce::jmax (1, length < 16 || length > size - 24 ? 1 : size / 97))
    {
        SCOPED_TRACE (length);
        OstinelAudioProcessor fresh;
        arrange (fresh);

        fresh.setStateInformation (valid.getData(), length);
        const auto after = Snapshot::of (fresh);

        // A cut inside the closing tag still leaves JUCE a complete document; any other cut is refused.
        EXPECT_TRUE (after == before || after == whole);
        if (length < size - 16)
        {
            EXPECT_TRUE (after == before);
        }
    }
}

TEST_F (StateCorruption, BitFlipsNeverCrashOrLetBadValuesIn)
{
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE (i);
        auto block = valid;
        const auto flips = 1 + random.nextInt (8);
        for (int f = 0; f < flips; ++f)
        {
            const auto bit = random.nextInt ((int) block.getSize() * 8);
            static_cast<juce::uint8*> (block.getData())[bit / 8] ^= (juce::uint8) (1 << (bit % 8));
        }

        restoreState (target, block);
        expectSane (target);

        // Whatever was accepted must also survive a switch of slots.
        setSwitch (target, target.isAActive ? "b" : "a", 1.0f);
        expectSane (target);
    }
}

TEST_F (StateCorruption, RandomAndForeignBlocksAreRefused)
{
    for (int i = 0; i < 100; ++i)
        expectRefused (randomBytes (random, (size_t) random.nextInt (4096)), "random bytes " + juce::String (i));

    for (int i = 0; i < 100; ++i)
        expectRefused (blockAroundText (randomBytes (random, (size_t) random.nextInt (4096))),
                       "random text behind a valid marker " + juce::String (i));

    const juce::String foreign[] {
        "<?xml version=\"1.0\"?><VST3PluginState><IComponent>AAAA</IComponent></VST3PluginState>",
        "<Parameters><PARAM id=\"feedback\" value=\"0.1\"/></Parameters>",
        "<Params",
        "<Params preset_feedback=\"0.1\" ",
        "<Params preset_feedback=\"0.1\"><PARAM id=\"tape\" value=\"1\"/></Par",
        "<Params presetNameA=\"unterminated/>",
        "<Params><PARAM id=\"tape\" value=\"1\"/>",
        "<Params><PARAM id=\"tape\" value=\"1\"/><",
        "",
        " ",
        "Params",
        // A DOCTYPE's entities are expanded recursively by JUCE's parser.
        "<!DOCTYPE Params [<!ENTITY a \"&a;&a;\">]><Params presetNameA=\"&a;\"/>",
        "<!-- a comment --><Params presetNameA=\"comment\"/>",
    };
    for (const auto& text : foreign)
        expectRefused (blockAroundText (text), text);

    // A stored length beyond the block is clamped to the block: this is still the whole, valid state.
    auto lengthTooLong = valid;
    static_cast<juce::uint32*> (lengthTooLong.getData())[1] = 0x7fffffff;
    restoreState (target, lengthTooLong);
    EXPECT_NEAR (live (target, "feedback"), distinctRecord (6).feedback, 1e-6f);
    expectSane (target);
}

TEST_F (StateCorruption, HugeBlocksAreRefused)
{
    constexpr size_t tenMegabytes = 10 * 1024 * 1024;
    expectRefused (randomBytes (random, tenMegabytes), "10 MB of random bytes");

    // Deep nesting would exhaust the stack of a recursive parser.
    juce::MemoryOutputStream nested;
    nested << "<Params>";
    while (nested.getDataSize() < tenMegabytes)
        nested << "<a>";
    expectRefused (blockAroundText (nested.getMemoryBlock()), "10 MB of nested elements");

    juce::MemoryOutputStream nestedWithQuotes;
    while (nestedWithQuotes.getDataSize() < tenMegabytes)
        nestedWithQuotes << "<Params x=\"/>\">";
    expectRefused (blockAroundText (nestedWithQuotes.getMemoryBlock()), "10 MB of nesting hidden in quotes");

    juce::MemoryOutputStream many;
    many << "<Params>";
    while (many.getDataSize() < tenMegabytes)
        many << "<PARAM id=\"feedback\" value=\"0.1\"/>";
    many << "</Params>";
    expectRefused (blockAroundText (many.getMemoryBlock()), "10 MB of parameter elements");
}

TEST_F (StateCorruption, NestingBeyondTheSharedBoundIsRefused)
{
    // Far fewer elements than a state may hold, but nested deeper than any XML the plug-in reads may be.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    ASSERT_TRUE (text.endsWith ("</Params>"));

    const auto withNesting = [&text] (int levelsBelowTheRoot)
    {
        return blockAroundText (text.dropLastCharacters (9) + juce::String::repeatedString ("<x>", levelsBelowTheRoot)
                                + juce::String::repeatedString ("</x>", levelsBelowTheRoot) + "</Params>");
    };

    expectRefused (withNesting (KV::XmlGuard::maxNestingDepth), "one level beyond the bound");

    restoreState (target, withNesting (KV::XmlGuard::maxNestingDepth - 1));
    EXPECT_EQ (Snapshot::of (target).nameA, "Source A");
    EXPECT_NEAR (live (target, "feedback"), distinctRecord (6).feedback, 1e-6f);
}

TEST_F (StateCorruption, NonNumericTextGivesJucesReadingAndStaysInRange)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());
    ASSERT_NE (xml, nullptr);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i).startsWith ("preset_") || xml->getAttributeName (i).startsWith ("presetId"))
            xml->setAttribute (xml->getAttributeName (i), "x");
    for (auto* child : xml->getChildIterator())
        child->setAttribute ("value", "not a number");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    restoreState (target, block);

    // Text without digits reads as 0, which each range then clamps. "a" and "b" read as 0 too, so
    // slot A is the waiting one.
    expectSane (target);
    EXPECT_EQ (live (target, "lowCut"), 20.0f);
    EXPECT_FALSE (target.isAActive);
    EXPECT_EQ (target.presetParamsA.diffQuality, 0);
    EXPECT_EQ (Snapshot::of (target).idA, 0);

    setSwitch (target, "a", 1.0f);
    expectSane (target);
    EXPECT_EQ (live (target, "diffQuality"), 1.0f);
}
} // namespace
