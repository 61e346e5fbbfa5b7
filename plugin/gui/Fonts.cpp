#include "gui/Fonts.h"

#include "BinaryData.h"

namespace Fonts
{
namespace
{
    juce::Font makeMainFont()
    {
        // The resource's own size, so a replaced or updated TTF is always read whole.
        auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::days_one_ttf,
                                                                 (size_t) BinaryData::days_one_ttfSize);

        // An unreadable resource must not take the editor down: JUCE's default font stands in.
        if (typeface == nullptr)
            return juce::Font();

        // Load a glyph now: JUCE's per-glyph bookkeeping then starts before this font does, and so
        // outlives it at exit, instead of reporting the font's cached glyphs as leaked.
        typeface->getStringWidth ("A");

        return juce::Font (typeface);
    }
}

juce::Font& getMainFont (float height)
{
    static juce::Font font = makeMainFont();

    font.setHeight (height);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    return font;
}
}
