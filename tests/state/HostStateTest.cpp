// Host state: the parameters, the waiting slot, both slots' presets and the dry/wet lock survive a save and
// a restore into a fresh instance.
#include "StateTestHelpers.h"

#include <climits>
#include <functional>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

// Fills both slots' preset names, ids and paths and the dry/wet lock with values unlike the fresh
// ones (names "-init-", ids 1, empty paths, lock off, as MissingAttributesTakeTheirDefaults reads
// them), so a save or restore that dropped any of them shows up. The fields are written while
// presetLock is held.
void setPresets (OstinelAudioProcessor& p)
{
    const juce::ScopedLock sl (p.presetLock);
    // The XML-special characters &, <, > and quotes must be escaped by the save and read back
    // unchanged by the restore.
    p.presetNameA = "Warm & <wide> \"tape\"";
    // Non-ASCII text is built with fromUTF8, because a plain char literal handed to juce::String
    // is taken as ASCII.
    p.presetNameB = juce::String::fromUTF8 ("D\xc3\xa9j\xc3\xa0 vu");
    p.presetIdA = 7;
    p.presetIdB = 42;
    p.presetPathA = "/home/someone/Korvane/Tavrel/Ambient/Warm.kvpreset";
    p.presetPathB = juce::String::fromUTF8 ("/home/someone/Korvane/Tavrel/Sp\xc3\xa4t/D\xc3\xa9j\xc3\xa0.kvpreset");
    p.lockDryWet = true;
}

// Compares two snapshots one parameter position at a time. Each position gets a tolerance picked
// from that parameter's ID and its expected value, and a failure prints the ID. The ASSERTs on a
// count of 34 return from this helper only, so the calling test goes on.
void expectParametersNear (const Snapshot& actual, const Snapshot& expected, OstinelAudioProcessor& p)
{
    ASSERT_EQ (actual.parameters.size(), (size_t) 34);
    ASSERT_EQ (expected.parameters.size(), (size_t) 34);
    for (size_t i = 0; i < 34; ++i)
    {
        // The ID of the parameter at position i in p's own list. It is used only to pick the
        // tolerance and to label a failure.
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[(int) i])->paramID;
        EXPECT_NEAR (actual.parameters[i], expected.parameters[i], tolerance (id.toRawUTF8(), expected.parameters[i]))
            << id;
    }
}

// The bool parameter says whether B is live when the state is saved; false runs the test with A
// live.
class HostStateRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostStateRoundTrip, FreshInstanceGetsEverythingBack)
{
    const auto bLive = GetParam();

    // Before any switch, the source has A live with record 0, B waiting with record 1, bypassAll
    // on and every preset field set.
    OstinelAudioProcessor source;
    setLive (source, distinctRecord (0));
    setWaitingB (source, distinctRecord (1));
    setParameter (source.apvts, "bypassAll", 1.0f);
    setPresets (source);

    if (bLive)
    {
        setSwitch (source, "b", 1.0f);
        setLive (source, distinctRecord (2)); // B live, edited; A waits with record 0
    }
    // Checks that the setup really left the side the case asks for live.
    ASSERT_EQ (source.isAActive.load(), ! bLive);

    // The snapshot is taken before the save. The block is kept so the restored instance's own save
    // can be compared with it byte for byte.
    const auto saved = Snapshot::of (source);
    const auto block = saveState (source);

    OstinelAudioProcessor restored;
    restoreState (restored, block);
    const auto got = Snapshot::of (restored);

    // The restored instance supplies the IDs, so both snapshots are read in its parameter order.
    expectParametersNear (got, saved, restored);
    // The switches must read exactly 0 or 1, not merely on or off.
    EXPECT_EQ (live (restored, "a"), bLive ? 0.0f : 1.0f);
    EXPECT_EQ (live (restored, "b"), bLive ? 1.0f : 0.0f);
    EXPECT_EQ (live (restored, "bypassAll"), 1.0f);
    EXPECT_EQ (restored.isAActive.load(), ! bLive);
    // currentMode follows the live record: record 2's mode with B live, record 0's with A live.
    EXPECT_EQ (restored.currentMode.load(), bLive ? distinctRecord (2).mode : distinctRecord (0).mode);

    // Only the waiting slot's record is checked here; the live one is covered by the parameter
    // comparison above.
    if (bLive)
        expectRecordEquals (restored.presetParamsA, distinctRecord (0), "waiting slot A");
    else
        expectRecordEquals (restored.presetParamsB, distinctRecord (1), "waiting slot B");

    EXPECT_EQ (got.nameA, saved.nameA);
    EXPECT_EQ (got.nameB, saved.nameB);
    // Literal ids are used rather than saved's, so a snapshot that read the ids wrongly on both
    // sides still fails.
    EXPECT_EQ (got.idA, 7);
    EXPECT_EQ (got.idB, 42);
    EXPECT_EQ (got.pathA, saved.pathA);
    EXPECT_EQ (got.pathB, saved.pathB);
    EXPECT_TRUE (got.lock);

    // The restored instance saves the same block: nothing is lost, left over or reordered.
    const auto again = saveState (restored);
    // MemoryBlock equality compares size and bytes, so any change in attribute order, formatting
    // or content fails.
    EXPECT_EQ (again, block);

    // Switching back brings the waiting slot to life in the restored instance too.
    setSwitch (restored, bLive ? "a" : "b", 1.0f);
    // The waiting record must arrive intact: record 0 after switching back to A, record 1 after
    // switching to B.
    expectLiveEquals (restored, bLive ? distinctRecord (0) : distinctRecord (1), "after switching");
}

// Names the two runs ALive and BLive from the bool.
INSTANTIATE_TEST_SUITE_P (LiveSlot, HostStateRoundTrip, ::testing::Values (false, true),
                          [] (const auto& paramInfo) { return paramInfo.param ? "BLive" : "ALive"; });

// Pins the exact attribute order and child layout of a saved block.
TEST (HostState, XmlLayout)
{
    OstinelAudioProcessor p;
    setWaitingB (p, distinctRecord (3));
    setPresets (p);

    // Restore once first: a restored instance must write the same layout as a fresh one.
    restoreState (p, saveState (p));
    const auto block = saveState (p);
    // getXmlFromBinary reverses copyXmlToBinary; it gives null when the block is not in that
    // format.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Params");

    // StringArray equality is element by element, so the order is checked too. The expected order
    // is one preset_<id> per record field in recordFields() order, then the preset bookkeeping,
    // with lockDryWet last.
    juce::StringArray expected;
    for (const auto& f : recordFields())
        expected.add (juce::String ("preset_") + f.id);
    expected.addArray ({ "presetNameA", "presetNameB", "presetIdA", "presetIdB", "presetPathA", "presetPathB",
                         "lockDryWet" });

    juce::StringArray actual;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        actual.add (xml->getAttributeName (i));
    EXPECT_EQ (actual, expected);

    // Mode is written as an integer string, and booleans are written as "1" or "0".
    EXPECT_EQ (xml->getStringAttribute ("preset_mode"), juce::String (distinctRecord (3).mode));
    EXPECT_EQ (xml->getStringAttribute ("preset_mono"), "1");
    EXPECT_EQ (xml->getStringAttribute ("preset_ms"), "0");
    EXPECT_EQ (xml->getStringAttribute ("lockDryWet"), "1");
    // Narrowed back to float, the stored lowCut text equals the slot's float exactly, so the save
    // writes enough digits to round-trip. Against record 3 it is only checked as near, within
    // lowCut's tolerance.
    EXPECT_EQ ((float) xml->getDoubleAttribute ("preset_lowCut"), p.presetParamsB.lowCut);
    EXPECT_NEAR (p.presetParamsB.lowCut, distinctRecord (3).lowCut, tolerance ("lowCut", distinctRecord (3).lowCut));

    // One element per parameter, in ID order, so "a" and "b" come before the sound parameters.
    EXPECT_EQ (xml->getNumChildElements(), 34);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "a");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "b");
}

// The restored block has only two PARAM children and no preset attributes at all.
TEST (HostState, MissingAttributesTakeTheirDefaults)
{
    OstinelAudioProcessor p;
    setWaitingB (p, distinctRecord());
    setPresets (p);
    // Feedback is moved away from its default first, so a missing PARAM can be seen to leave it
    // alone.
    setParameter (p.apvts, "feedback", 0.9f);

    // blockFromXml wraps XML text into the block format a host would hand back.
    restoreState (p, blockFromXml (R"(<Params><PARAM id="a" value="1.0"/><PARAM id="tape" value="0.25"/></Params>)"));

    auto expected = defaultRecord();
    expected.timeMs = 0.5f; // a missing "preset_timeMs" has always meant 0.5
    expectRecordEquals (p.presetParamsB, expected, "waiting slot");
    EXPECT_NEAR (live (p, "tape"), 0.25f, 1e-6f);
    // A parameter missing from the stored tree keeps its value.
    EXPECT_NEAR (live (p, "feedback"), 0.9f, 1e-6f);

    // Although setPresets filled every preset field, a block without these attributes puts each
    // back to its fresh value.
    const auto s = Snapshot::of (p);
    EXPECT_EQ (s.nameA, "-init-");
    EXPECT_EQ (s.nameB, "-init-");
    EXPECT_EQ (s.idA, 1);
    EXPECT_EQ (s.idB, 1);
    EXPECT_TRUE (s.pathA.isEmpty());
    EXPECT_TRUE (s.pathB.isEmpty());
    EXPECT_FALSE (s.lock);
}

// Each case restores a fresh instance from one XML text and checks one value. For example, "3.9"
// as mode gives 3, "99999999999" gives INT_MAX, and "1e300" fits a double but overflows a float,
// so feedback falls back to 0.5. Of two timeMs children, the later one wins (0.75).
TEST (HostState, StoredValueReadingTable)
{
    const struct
    {
        const char* xml;
        const char* what; // a field of the waiting slot B, or "param:<id>" for a live parameter
        float expected;
    } cases[] {
        { R"(<Params preset_mode="3.9"/>)", "mode", 3 },
        { R"(<Params preset_mode="abc"/>)", "mode", 0 }, // JUCE's reader: no digits, 0
        { R"(<Params preset_diffQuality="-2147483648"/>)", "diffQuality", (float) INT_MIN },
        { R"(<Params preset_diffQuality="99999999999"/>)", "diffQuality", (float) INT_MAX },
        { R"(<Params preset_feedback="nan"/>)", "feedback", 0.5f },
        { R"(<Params preset_feedback="inf"/>)", "feedback", 0.5f },
        { R"(<Params preset_feedback="-inf"/>)", "feedback", 0.5f },
        { R"(<Params preset_feedback="1e300"/>)", "feedback", 0.5f }, // finite as a double, not as a float
        { R"(<Params preset_feedback="0.25"/>)", "feedback", 0.25f },
        { R"(<Params preset_timeMs="NaN"/>)", "timeMs", 1.0f },      // the parameter's default
        { R"(<Params preset_lowCut="Infinity"/>)", "lowCut", 20.0f },
        { R"(<Params preset_highCut="-nan"/>)", "highCut", 20000.0f },
        { R"(<Params preset_ms="0" preset_dot="true"/>)", "ms", 0 },
        { R"(<Params preset_ms="0" preset_dot="true"/>)", "dot", 1 },
        { R"(<Params><PARAM id="feedback" value="nan"/></Params>)", "param:feedback", 0.5f },
        { R"(<Params><PARAM id="spread" value="inf"/></Params>)", "param:spread", 0.0f },
        { R"(<Params><PARAM id="highCut" value="-inf"/></Params>)", "param:highCut", 20000.0f },
        { R"(<Params><PARAM id="timeMs" value="1e39"/></Params>)", "param:timeMs", 1.0f },
        { R"(<Params><PARAM id="timeMs" value="0.25"/><PARAM id="timeMs" value="0.75"/></Params>)", "param:timeMs", 0.75f },
        { R"(<Params><PARAM id="tape" value="abc"/></Params>)", "param:tape", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        OstinelAudioProcessor p;
        restoreState (p, blockFromXml (c.xml));

        const juce::String what (c.what);
        // Live parameters are compared with a tolerance of max(1e-3, expected × 1e-4). Expected
        // 20000 allows 2; expected 0.75 allows 1e-3.
        if (what.startsWith ("param:"))
        {
            // Takes the text after the colon, so "param:timeMs" becomes "timeMs".
            EXPECT_NEAR (live (p, what.fromFirstOccurrenceOf (":", false, false).toRawUTF8()), c.expected,
                         std::max (1e-3f, c.expected * 1e-4f));
            continue;
        }

        for (const auto& f : recordFields())
        {
            if (what == f.id)
            {
                // Record fields are compared exactly, through fieldValue.
                EXPECT_EQ (fieldValue (p.presetParamsB, f), c.expected);
            }
        }
    }
}

// The XML gets one preset_<id>="nan" attribute and one PARAM with value "-inf" for each float
// field of the record.
TEST (HostState, NonFiniteStoredValuesNeverReachTheParameters)
{
    // Every stored float is "nan" or "-inf"; then the waiting slot is switched in. (Integer and boolean
    // readers see no digits in such text and give 0 or false, a finite value.)
    juce::String xml ("<Params");
    for (const auto& f : recordFields())
        if (std::holds_alternative<float Record::*> (f.member))
            xml << " preset_" << f.id << "=\"nan\"";
    xml << ">";
    for (const auto& f : recordFields())
        if (std::holds_alternative<float Record::*> (f.member))
            xml << "<PARAM id=\"" << f.id << "\" value=\"-inf\"/>";
    xml << "</Params>";

    OstinelAudioProcessor p;
    restoreState (p, blockFromXml (xml));
    // Every live value falls back to the defaults rather than taking a non-finite value.
    expectLiveEquals (p, defaultRecord(), "live after restore");

    // Switching to B brings the waiting record, read from the "nan" attributes, into the live
    // parameters. Each must be finite and equal to the default.
    setSwitch (p, "b", 1.0f);
    for (const auto& f : recordFields())
        EXPECT_TRUE (std::isfinite (live (p, f.id))) << f.id;
    expectLiveEquals (p, defaultRecord(), "live after switching");
}

TEST (HostState, ParametersLeftOutOrUnreadableKeepTheirValuesAndTheNextSaveHoldsEveryValue)
{
    OstinelAudioProcessor p;
    // Live record 3 and bypassAll on are set before the restore, so values that survive it can be
    // told from defaults.
    setLive (p, distinctRecord (3));
    setParameter (p.apvts, "bypassAll", 1.0f);

    // Only the tape is restored: feedback's value is no number, lowCut has none, the rest are left out.
    restoreState (p, blockFromXml (R"(<Params><PARAM id="tape" value="0.5"/><PARAM id="feedback" value="nan"/>)"
                                   R"(<PARAM id="lowCut"/></Params>)"));

    // Only tape changes; feedback's unreadable text and lowCut's missing value leave record 3's
    // values.
    auto expected = distinctRecord (3);
    expected.tape = 0.5f;
    expectLiveEquals (p, expected, "live");
    EXPECT_EQ (live (p, "bypassAll"), 1.0f);
    EXPECT_TRUE (p.isAActive);

    // The next save writes every one of the 34 parameters as a PARAM child with a value, feedback
    // included, holding record 3's value rather than anything read from "nan".
    const auto block = saveState (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    juce::StringArray ids;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        ids.add (child->getStringAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value")) << ids.strings.getLast();
    }
    EXPECT_EQ (ids.size(), 34);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "feedback")->getDoubleAttribute ("value"), expected.feedback, 1e-6);
}

TEST (HostState, NeitherSlotOnRestoresWithBLive)
{
    // With both a and b stored as 0, the restore makes B live. The stored waiting record (feedback
    // 0.125) lands in slot A, and B holds 0.5.
    OstinelAudioProcessor p;
    restoreState (p, blockFromXml (R"(<Params preset_feedback="0.125">)"
                                   R"(<PARAM id="a" value="0.0"/><PARAM id="b" value="0.0"/></Params>)"));
    EXPECT_FALSE (p.isAActive);
    EXPECT_FLOAT_EQ (p.presetParamsA.feedback, 0.125f);
    EXPECT_FLOAT_EQ (p.presetParamsB.feedback, 0.5f);
}

TEST (HostState, OutcomeDoesNotDependOnChildOrderOrMissingSwitches)
{
    // Saved with B live: feedback 0.8 is live, slot A waits with feedback 0.3.
    OstinelAudioProcessor source;
    setParameter (source.apvts, "feedback", 0.3f);
    setSwitch (source, "b", 1.0f);
    setParameter (source.apvts, "feedback", 0.8f);
    const auto saved = saveState (source);

    // Returns an edit that removes the named PARAM children and deletes them; IDs not present are
    // skipped.
    const auto without = [] (std::vector<const char*> ids)
    {
        return [ids] (juce::XmlElement& xml)
        {
            for (const auto* id : ids)
                if (auto* child = xml.getChildByAttribute ("id", id))
                    xml.removeChildElement (child, true);
        };
    };
    // The edit detaches each child without deleting it (false) and appends it again, so it moves
    // to the end and stays owned by the element.
    const auto moveToEnd = [] (std::vector<const char*> ids)
    {
        return [ids] (juce::XmlElement& xml)
        {
            for (const auto* id : ids)
                if (auto* child = xml.getChildByAttribute ("id", id))
                {
                    xml.removeChildElement (child, false);
                    xml.addChildElement (child);
                }
        };
    };
    // Pointers are collected first because the children are removed afterwards. Each is detached
    // without deleting and added back in reverse order.
    const auto reversed = [] (juce::XmlElement& xml)
    {
        std::vector<juce::XmlElement*> children;
        for (auto* child : xml.getChildIterator())
            children.push_back (child);
        for (auto* child : children)
            xml.removeChildElement (child, false);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            xml.addChildElement (*it);
    };

    const struct
    {
        const char* name;
        // When set, the target is switched to B before the restore. The last two cases show that
        // with neither switch stored, the side the target already had stays live.
        bool restoredWhileBLive;
        std::function<void (juce::XmlElement&)> edit;
        bool bLiveAfter;
    } cases[] {
        { "as saved", false, [] (auto&) {}, true },
        { "children reversed", false, reversed, true },
        { "b, then a, after the sound parameters", false, moveToEnd ({ "b", "a" }), true },
        { "a last", true, moveToEnd ({ "a" }), true },
        { "without a: b says B", false, without ({ "a" }), true },
        { "without a, restored while B is live", true, without ({ "a" }), true },
        { "without a or b, restored while B is live", true, without ({ "a", "b" }), true },
        { "without a or b, restored while A is live", false, without ({ "a", "b" }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case parses the saved block afresh, so one case's edits never reach the next.
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        c.edit (*xml);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

        OstinelAudioProcessor target;
        // The target starts with feedback 0.1 and record 1 waiting in B, so the restore has to
        // overwrite both.
        setParameter (target.apvts, "feedback", 0.1f);
        setWaitingB (target, distinctRecord (1));
        if (c.restoredWhileBLive)
            setSwitch (target, "b", 1.0f);

        restoreState (target, block);

        EXPECT_FLOAT_EQ (live (target, "feedback"), 0.8f);
        EXPECT_EQ (target.isAActive.load(), ! c.bLiveAfter);
        EXPECT_EQ (live (target, "a"), c.bLiveAfter ? 0.0f : 1.0f);
        EXPECT_EQ (live (target, "b"), c.bLiveAfter ? 1.0f : 0.0f);
        // Whichever side ends up waiting must hold A's saved 0.3 in every case.
        EXPECT_FLOAT_EQ ((c.bLiveAfter ? target.presetParamsA : target.presetParamsB).feedback, 0.3f);
    }

    // A block written by hand, in a fresh instance.
    OstinelAudioProcessor fresh;
    // In this hand-written block, b (1) comes before a (0) and after feedback, giving B live with
    // feedback 0.9.
    restoreState (fresh, blockFromXml (R"(<Params><PARAM id="feedback" value="0.9"/><PARAM id="b" value="1"/>)"
                                       R"(<PARAM id="a" value="0"/></Params>)"));
    EXPECT_FLOAT_EQ (live (fresh, "feedback"), 0.9f);
    EXPECT_FALSE (fresh.isAActive);
}

TEST (HostState, RestoredSwitchesHoldExactlyTheStoredValue)
{
    // A host may have left a switch at a raw value between 0 and 1 that reads as on (or off). After a
    // restore the host must read back exactly what the state holds.
    const char* switches[] { "fdbFil", "postDist", "ms", "nrm", "dot", "pipo", "mono", "bypassAll", "a", "b" };

    for (const bool storedOn : { true, false })
    {
        SCOPED_TRACE (storedOn ? "stored on" : "stored off");
        OstinelAudioProcessor source;
        // setSwitch picks the live side; the other switches are set to 1 or 0 directly.
        setSwitch (source, storedOn ? "a" : "b", 1.0f);
        for (const auto* id : switches)
            if (juce::String (id) != "a" && juce::String (id) != "b")
                setParameter (source.apvts, id, storedOn ? 1.0f : 0.0f);
        const auto block = saveState (source);

        OstinelAudioProcessor target;
        // 0.52 and 0.48 already read the same as the stored state. A restore that skipped values
        // reading unchanged would leave them there instead of an exact 1 or 0.
        for (const auto* id : switches)
            target.apvts.getParameter (id)->setValueNotifyingHost (storedOn ? 0.52f : 0.48f);

        restoreState (target, block);

        for (const auto* id : switches)
        {
            // b is stored as the opposite of a: stored on means A live, so b is off.
            const auto expected = juce::String (id) == "b" ? ! storedOn : storedOn;
            EXPECT_EQ (target.apvts.getParameter (id)->getValue(), expected ? 1.0f : 0.0f) << id;
        }
    }
}

TEST (HostState, RootTagIsComparedWithoutCase)
{
    OstinelAudioProcessor p;
    restoreState (p, blockFromXml (R"(<PARAMS presetNameA="Lower"><PARAM id="tape" value="0.5"/></PARAMS>)"));
    EXPECT_EQ (Snapshot::of (p).nameA, "Lower");
    EXPECT_NEAR (live (p, "tape"), 0.5f, 1e-6f);

    // The tree keeps its own type, so the next save is a normal one.
    const auto block = saveState (p);
    // The tag is compared case-sensitively here: the save writes "Params" even after reading
    // "PARAMS".
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->getTagName(), "Params");
}

// Every block here is refused, and a refused restore must leave the instance exactly as it was.
TEST (HostState, UnacceptedBlocksChangeNothing)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord (4));
    setWaitingB (p, distinctRecord (5));
    setPresets (p);
    const auto before = Snapshot::of (p);

    auto wrongMarker = blockFromXml ("<Params presetNameA=\"x\"/>");
    // Flipping the low bit of the first byte changes the marker that copyXmlToBinary puts in front
    // of the XML.
    static_cast<char*> (wrongMarker.getData())[0] ^= 0x01;

    // The 26 bytes are the 25 characters of the literal plus its terminating null.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (blockFromXml ("<Params/>").getData(), 8) },
        { "another marker", wrongMarker },
        { "another root tag", blockFromXml ("<Parameters presetNameA=\"x\"><PARAM id=\"tape\" value=\"1\"/></Parameters>") },
        { "a tag that only starts like ours", blockFromXml ("<ParamsX presetNameA=\"x\"/>") },
        { "plain XML text without the marker", juce::MemoryBlock ("<Params presetNameA=\"x\"/>", 26) },
    };

    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        restoreState (p, block);
        // Snapshot equality covers every parameter and preset field compared above.
        EXPECT_TRUE (Snapshot::of (p) == before);
    }

    // A null pointer and a negative size are refused as well.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (wrongMarker.getData(), -5);
    EXPECT_TRUE (Snapshot::of (p) == before);
}
} // namespace
