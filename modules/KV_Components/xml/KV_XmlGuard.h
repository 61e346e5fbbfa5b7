#pragma once

namespace KV::XmlGuard
{

/** Our own texts nest two levels deep. JUCE's XML parser, and the copying and freeing of what it returns,
    recurse once per level, so a text nested some ten thousand levels deep runs the stack out; 64 levels
    stay far within even a small host thread's stack. */
inline constexpr int maxNestingDepth = 64;

struct Limits
{
    int maxDepth = maxNestingDepth;                        // the root element is level 1
    int maxElements = std::numeric_limits<int>::max();     // elements (not text) the parser would make
};

/** Whether juce::parseXML can be handed the text safely. It walks the text once, without recursion and
    without building anything, following how JUCE's parser reads it (quoted values, entities, comments,
    CDATA, and where the parser resumes after a fault), and refuses:
    - an element nested deeper than limits.maxDepth, or more elements than limits.maxElements;
    - a document type declaration, whose entities could expand into further markup;
    - an entity whose name is itself markup, which the parser would read as elements;
    - a processing instruction followed by text inside an element, on which the parser never finishes.
    Everything else is left to the parser, which may still find the text malformed. */
bool isSafeToParse (const juce::String& text, Limits limits = {});

/** juce::parseXML after the check above; nullptr when the text is refused or is not XML. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits = {});

} // namespace KV::XmlGuard
