// The walk below follows JUCE 7.0.5's juce::XmlDocument step by step: where it skips, where a value or
// an entity ends, and where it carries on after a fault. Another version's parser may read a text
// otherwise, so the walk has to be checked against it before JUCE is moved on.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "KV::XmlGuard mirrors JUCE 7.0.5's XML parser: check the walk against this JUCE's parser");

namespace KV::XmlGuard
{

namespace
{
    using Text = juce::String::CharPointerType;

    // Where the parser runs out of text it opens no further element, so the walk can stop there and
    // leave the rest to it.

    /** The characters the parser takes into a tag or attribute name. */
    bool isNameChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c >= 0 && (int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & ((juce::uint32) 1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    Text endOfName (Text p) noexcept
    {
        while (isNameChar (*p))
            ++p;

        return p;
    }

    bool startsWith (Text p, const char* ascii) noexcept
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
    }

    /** Moves past the next occurrence of ascii; false (and p unchanged) when there is none. */
    bool skipPast (Text& p, const char* ascii) noexcept
    {
        const auto index = p.indexOf (juce::CharPointer_ASCII (ascii));

        if (index < 0)
            return false;

        p += index + (int) std::strlen (ascii);
        return true;
    }

    /** p at "<!--": moves past the comment; false when it never ends. */
    bool skipComment (Text& p) noexcept
    {
        p += 4;
        return skipPast (p, "-->");
    }

    /** What the parser's white-space skipping passes: white space, comments and processing instructions.
        False when the text runs out there. */
    bool skipSpace (Text& p) noexcept
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (p.isEmpty())
                return false;

            if (*p != '<')
                return true;

            if (startsWith (p, "<!--"))
            {
                if (! skipComment (p))
                    return false;
            }
            else if (p[1] == '?')
            {
                p += 2;
                if (! skipPast (p, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    enum class Entity
    {
        read,      // the parser carries on after it
        markup,    // a name that starts with '<': in text the parser reads it as elements
        endOfText, // no ';' follows: the parser runs out of data
        pastEnd    // the parser would step over the text's end
    };

    /** Passes an entity as the parser's readEntity does; p is at the '&'. */
    Entity skipEntity (Text& p) noexcept
    {
        ++p;

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return Entity::read;
            }
        }

        if (*p == '#')
        {
            ++p;

            if (*p == 'x' || *p == 'X')
            {
                ++p;

                // the parser stops at a character that is no hex digit and then steps over it, whatever it is
                for (int digits = 0; p[0] != ';'; ++p)
                    if (juce::CharacterFunctions::getHexDigitValue (p[0]) < 0 || ++digits > 8)
                        break;

                if (p.isEmpty())
                    return Entity::pastEnd;

                ++p;
                return Entity::read;
            }

            if (p[0] >= '0' && p[0] <= '9')
            {
                // any character counts as a digit here, up to the ';' or the thirteenth
                for (int digits = 0;; ++p)
                {
                    const auto c = p[0];

                    if (c == 0)
                        return Entity::read;

                    if (c == ';' || ++digits > 12)
                        break;
                }

                ++p;
            }

            return Entity::read;
        }

        const auto semicolon = p.indexOf ((juce::juce_wchar) ';');

        if (semicolon < 0)
            return Entity::endOfText;

        const auto isMarkup = *p == '<' && semicolon > 1;
        p += semicolon + 1;
        return isMarkup ? Entity::markup : Entity::read;
    }

    enum class Run
    {
        ended,     // at the character that ends the run
        endOfText, // the parser runs out of data
        refused
    };

    /** Passes a run of characters as the parser reads them, up to `end`: an attribute value up to its
        closing quote, or text up to the '<' of the next markup (comments inside text are passed over).
        Entities are read as the parser reads them; in text, one whose name is markup is refused. */
    Run skipRun (Text& p, juce::juce_wchar end, bool isText) noexcept
    {
        for (;;)
        {
            const auto c = *p;

            if (c == 0)
                return Run::endOfText;

            if (c == end)
            {
                if (! (isText && startsWith (p, "<!--")))
                    return Run::ended;

                if (! skipComment (p))
                    return Run::endOfText;

                continue;
            }

            if (c != '&')
            {
                ++p;
                continue;
            }

            const auto entity = skipEntity (p);

            if (entity == Entity::endOfText)
                return Run::endOfText;

            if (entity == Entity::pastEnd || (isText && entity == Entity::markup))
                return Run::refused;
        }
    }

    enum class Tag
    {
        opened,    // '>': the parser goes on to read the element's children
        closed,    // "/>", or a fault that ends the element without children
        none,      // no element: the parser ends the element whose children it was reading
        endOfText,
        refused
    };

    /** Reads an opening tag as the parser's readNextElement does. */
    Tag readTag (Text& p) noexcept
    {
        if (! skipSpace (p))
            return Tag::endOfText;

        if (*p != '<')
            return Tag::none;

        ++p;
        auto nameEnd = endOfName (p);

        if (nameEnd == p)
        {
            // the parser allows space between '<' and the name
            if (! skipSpace (p))
                return Tag::endOfText;

            nameEnd = endOfName (p);

            if (nameEnd == p)
                return Tag::none;
        }

        p = nameEnd;

        for (;;)
        {
            if (! skipSpace (p))
                return Tag::endOfText;

            const auto c = *p;

            if (c == '/' && p[1] == '>')
            {
                p += 2;
                return Tag::closed;
            }

            if (c == '>')
            {
                ++p;
                return Tag::opened;
            }

            if (! isNameChar (c))
                return Tag::closed;

            p = endOfName (p);

            if (! skipSpace (p))
                return Tag::endOfText;

            if (p.getAndAdvance() != '=')
                return Tag::closed;

            if (! skipSpace (p))
                return Tag::endOfText;

            const auto quote = *p;

            if (quote != '"' && quote != '\'')
                return Tag::closed; // the parser quietly ends the element here

            ++p;
            const auto value = skipRun (p, quote, false);

            if (value == Run::endOfText)
                return Tag::endOfText;

            if (value == Run::refused)
                return Tag::refused;

            ++p; // the closing quote
        }
    }
} // namespace

bool isSafeToParse (const juce::String& text, Limits limits)
{
    auto p = text.getCharPointer();

    // the parser skips space, comments and processing instructions (the XML declaration among them) first
    if (! skipSpace (p))
        return true;

    if (startsWith (p, "<!DOCTYPE"))
        return false;

    int depth = 0;    // elements whose children are being read
    int elements = 0;
    bool atElement = true;

    for (;;)
    {
        if (atElement)
        {
            const auto tag = readTag (p);

            if (tag == Tag::refused)
                return false;

            if (tag == Tag::endOfText)
                return true;

            if (tag == Tag::none)
            {
                if (depth == 0 || --depth == 0)
                    return true;

                atElement = false;
                continue;
            }

            if (depth + 1 > limits.maxDepth || ++elements > limits.maxElements)
                return false;

            if (tag == Tag::opened)
                ++depth;
            else if (depth == 0)
                return true; // the parser reads one root element and nothing after it

            atElement = false;
            continue;
        }

        // the children of the innermost open element
        const auto beforeSpace = p;

        if (! skipSpace (p))
            return true;

        if (*p == '<')
        {
            if (p[1] == '/')
            {
                const auto end = p.indexOf ((juce::juce_wchar) '>');

                // without a '>' every open element ends at this same spot
                if (end < 0)
                    return true;

                p += end + 1;

                if (--depth == 0)
                    return true;

                continue;
            }

            if (p[1] == '!' && startsWith (p + 2, "[CDATA["))
            {
                p += 9;

                if (! skipPast (p, "]]>"))
                    return true;

                continue;
            }

            atElement = true;
            continue;
        }

        // a run of text, read from before the space
        p = beforeSpace;
        const auto textStart = p;
        const auto run = skipRun (p, '<', true);

        if (run == Run::endOfText)
            return true;

        if (run == Run::refused)
            return false;

        // Text that starts after a processing instruction: the parser skips the instruction, goes back to
        // read the text, stops at the instruction again, and so on for ever.
        if (p == textStart)
            return false;
    }
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits)
{
    if (! isSafeToParse (text, limits))
        return nullptr;

    return juce::parseXML (text);
}

} // namespace KV::XmlGuard
