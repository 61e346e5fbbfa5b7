#pragma once

namespace KV::XmlFiles
{

/** Our XML files (presets, settings) are a few kilobytes; anything larger is not one of them. */
inline constexpr juce::int64 maxFileBytes = 1024 * 1024;

/** Reads and parses a small XML file; nullptr when it is missing, not a regular file, larger than maxBytes,
    empty, not well-formed XML, carries a document type declaration (which could pull in other files or
    expand without bound), or is refused by XmlGuard (nested too deep for the parser).
    Opens nothing but the file itself and never waits on it: a FIFO or a device is refused before anything
    is read, and no more than maxBytes + 1 bytes are ever read. */
std::unique_ptr<juce::XmlElement> read (const juce::File& file, juce::int64 maxBytes = maxFileBytes);

/** Writes the element with JUCE's default text format. The text goes to a temporary file beside the target,
    which then replaces the target, so an existing file is never left half-written. */
juce::Result write (const juce::XmlElement& element, const juce::File& file);

} // namespace KV::XmlFiles
