// The check that every XML text from outside passes before JUCE's recursive parser reads it.
#include "KvTestHelpers.h"

using namespace kvtest;
namespace XG = KV::XmlGuard;

namespace
{
juce::String repeated (const juce::String& s, int times) { return juce::String::repeatedString (s, times); }

/** n levels of <a>, closed again. */
juce::String nested (int n) { return repeated ("<a>", n) + repeated ("</a>", n); }

int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;

    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));

    return deepest + 1;
}

int countElements (const juce::XmlElement& e)
{
    int n = e.isTextElement() ? 0 : 1;

    for (auto* child : e.getChildIterator())
        n += countElements (*child);

    return n;
}
} // namespace

TEST (KvXmlGuard, OwnTextsPassAndNestingIsBoundedWhereverTheParserSeesIt)
{
    const auto bound = XG::maxNestingDepth;
    ASSERT_EQ (bound, 64);

    juce::XmlElement preset ("xmlToSave");
    preset.setAttribute ("preset_tape", 0.5);
    preset.setAttribute ("preset_name", "Rock & <Roll> \"1\"");

    OstinelAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto stateText = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString();

    struct Case { const char* what; juce::String text; bool safe; };
    const Case cases[] = {
        { "a preset file as written", preset.toString(), true },
        { "a host state as written", stateText, true },
        { "nested to the bound", nested (bound), true },
        { "nested to the bound, innermost closed by />", repeated ("<a>", bound - 1) + "<a/>" + repeated ("</a>", bound - 1), true },
        { "one level beyond", nested (bound + 1), false },
        { "30,000 levels never closed", repeated ("<a>", 30000), false },
        { "siblings do not nest", "<r>" + repeated ("<a x=\"1\"/>", 10000) + "</r>", true },
        { "space between '<' and the name", repeated ("< a>", bound + 1), false },

        // closing markup that the parser reads as part of a value
        { "\"/>\" in a value", repeated ("<a x=\"/>\">", bound + 1), false },
        { "closing tags in a value", repeated ("<a x=\"</a></a>\">", bound + 1), false },
        { "a double quote inside single quotes", repeated ("<a x='\"'>", bound + 1), false },
        { "an entity runs to the next ';'", repeated ("<a x=\"&\"></a>;\">", bound + 1), false },
        { "a hex entity steps over the closing quote", repeated ("<a x=\"&#x\"></a>\">", bound + 1), false },
        { "a decimal entity takes any character up to ';'", repeated ("<a x=\"&#1\"></a>;\">", bound + 1), false },

        // markup the parser does not read as elements
        { "elements inside a comment", "<r><!--" + repeated ("<a>", 1000) + "--></r>", true },
        { "elements inside CDATA", "<r><![CDATA[" + repeated ("<a>", 1000) + "]]></r>", true },
        { "elements after the root", "<r/>" + repeated ("<a>", 1000), true },
        { "elements inside an entity in a value", "<r x=\"&" + repeated ("<a>", 1000) + ";\"/>", true },

        // a stray quote ends the element for the parser, which reads on as text of the parent
        { "a stray quote in a tag", "<r><a \"" + repeated ("<b>", bound + 1) + "\"></a></r>", false },
        // a value without quotes ends the element quietly; what follows is read in the parent
        { "a value without quotes", "<r><a x=1 " + nested (bound) + "></a></r>", false },

        { "a document type", "<!DOCTYPE r [<!ENTITY e \"<a>\">]><r>&e;</r>", false },
        { "an entity whose name is markup", "<r>&<a><a>;</r>", false },
        // the parser would go back and forth over this for ever
        { "text after a processing instruction", "<r><?pi?>text</r>", false },
        { "a processing instruction before an element", "<r><?pi?><a/></r>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XG::isSafeToParse (c.text), c.safe) << c.what;

    EXPECT_FALSE (XG::isSafeToParse ("<r>" + repeated ("<a/>", 512) + "</r>", { bound, 512 }));
    EXPECT_TRUE (XG::isSafeToParse ("<r>" + repeated ("<a/>", 511) + "</r>", { bound, 512 }));
    EXPECT_TRUE (XG::isSafeToParse (nested (3), { 3 }));
    EXPECT_FALSE (XG::isSafeToParse (nested (4), { 3 }));

    EXPECT_EQ (XG::parse (nested (bound + 1)), nullptr);
    const auto parsed = XG::parse (preset.toString());
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->isEquivalentTo (&preset, false));
}

TEST (KvXmlGuard, NeverPassesATextThatParsesDeeperThanTheBound)
{
    // Pieces of markup in random order: whatever JUCE's parser makes of a text the check passes stays
    // within the limits. (Texts are short, so even a text the check misjudged could not hurt the parser.)
    const char* pieces[] = { "<a>", "</a>", "<a/>", "<b x=\"", "<b x='", "\"", "'", "/>", ">", "<", "&", ";",
                             "&amp;", "&#x", "&#1", "<!--", "-->", "<![CDATA[", "]]>", "<?p?>", " ", "=", "t",
                             "y=\"1\"", "< c>", "</" };
    juce::Random random (0x6a11);
    int parsedTexts = 0;

    for (int i = 0; i < 20000; ++i)
    {
        juce::String text ("<r>");
        const auto length = 1 + random.nextInt (40);

        for (int j = 0; j < length; ++j)
            text << pieces[random.nextInt ((int) std::size (pieces))];

        text << "</r>";

        const XG::Limits limits { 1 + random.nextInt (5), 2 + random.nextInt (8) };

        if (! XG::isSafeToParse (text, limits))
            continue;

        if (auto xml = juce::parseXML (text))
        {
            ++parsedTexts;
            ASSERT_LE (depthOf (*xml), limits.maxDepth) << text;
            ASSERT_LE (countElements (*xml), limits.maxElements) << text;
        }
    }

    EXPECT_GT (parsedTexts, 1000); // the comparison was made often enough to mean something
}
