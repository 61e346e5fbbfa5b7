#pragma once

namespace KV
{

namespace detail
{
    /** The embedded "Days One" TrueType data, kept in the module's own source so that only it needs BinaryData. */
    const void* getDaysOneData() noexcept;
    size_t getDaysOneDataSize() noexcept;
}

/** The embedded "Days One" font at the given height.

    Internal linkage on purpose: every source file that uses it has its own font object. The same object is
    handed out on every call with its height changed, so take a copy before calling again. Also switches off
    JUCE's horizontal squeezing of fitted text process-wide, so fitted text is shortened instead.
*/
[[maybe_unused]] static juce::Font& getFontDaysOne (float height)
{
    static juce::Font font { juce::Typeface::createSystemTypefaceFor (detail::getDaysOneData(),
                                                                      detail::getDaysOneDataSize()) };
    font.setHeight (height);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    return font;
}

} // namespace KV
