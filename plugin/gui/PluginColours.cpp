/*
 * Turns a delay mode and slot flag into colours: each getter finds the row through paletteFor,
 * then takes the light field while slot A is live and the Flipped one otherwise. getScheme copies
 * all three into a Scheme; getCurrentScheme feeds it the processor's mode and slot.
 */
#include "gui/PluginColours.h"

#include "PluginProcessor.h"

namespace PluginColours
{
namespace
{
    // Ties the table to the mode range, so the index paletteFor computes can never pass the
    // table's end.
    static_assert (std::size (palettes) == DelayMode::last - DelayMode::first + 1, "one scheme per delay mode");

    // Modes 2 to 5 have their own scheme; 1 and any value outside the five take Normal's.
    const Palette& paletteFor (int mode) noexcept
    {
        const bool isMode = mode >= DelayMode::first && mode <= DelayMode::last;
        return palettes[isMode ? mode - DelayMode::first : 0];
    }
}

const juce::Colour& getBackgroundColour (int mode, bool isAActive) noexcept
{
    const auto& p = paletteFor (mode);
    return isAActive ? p.background : p.backgroundFlipped;
}

const juce::Colour& getTextColour (int mode, bool isAActive) noexcept
{
    const auto& p = paletteFor (mode);
    return isAActive ? p.text : p.textFlipped;
}

const juce::Colour& getAccentColour (int mode, bool isAActive) noexcept
{
    const auto& p = paletteFor (mode);
    return isAActive ? p.accent : p.accentFlipped;
}

Scheme getScheme (int mode, bool isAActive) noexcept
{
    return { getBackgroundColour (mode, isAActive), getTextColour (mode, isAActive), getAccentColour (mode, isAActive) };
}

Scheme getCurrentScheme (const OstinelAudioProcessor& processor) noexcept
{
    return getScheme (processor.currentMode, processor.isAActive);
}
}
