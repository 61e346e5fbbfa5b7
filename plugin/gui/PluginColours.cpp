#include "gui/PluginColours.h"

#include "PluginProcessor.h"

namespace PluginColours
{
namespace
{
    struct Palette
    {
        const juce::Colour& background;
        const juce::Colour& text;
        const juce::Colour& accent;
        const juce::Colour& backgroundFlipped;
        const juce::Colour& textFlipped;
        const juce::Colour& accentFlipped;
    };

    // Built on each call rather than as statics so that no static-initialisation order is relied upon.
    Palette paletteFor (int mode) noexcept
    {
        switch (mode)
        {
            case DelayMode::reverseForward: return { RevFrow::background, RevFrow::text, RevFrow::accent,
                                                     RevFrow::backgroundFlipped, RevFrow::textFlipped, RevFrow::accentFlipped };
            case DelayMode::pureReverse:    return { PureRev::background, PureRev::text, PureRev::accent,
                                                     PureRev::backgroundFlipped, PureRev::textFlipped, PureRev::accentFlipped };
            case DelayMode::chaos:          return { Chaos::background, Chaos::text, Chaos::accent,
                                                     Chaos::backgroundFlipped, Chaos::textFlipped, Chaos::accentFlipped };
            case DelayMode::reverseChaos:   return { RevChaos::background, RevChaos::text, RevChaos::accent,
                                                     RevChaos::backgroundFlipped, RevChaos::textFlipped, RevChaos::accentFlipped };
            default:                        return { Normal::background, Normal::text, Normal::accent,
                                                     Normal::backgroundFlipped, Normal::textFlipped, Normal::accentFlipped };
        }
    }
}

const juce::Colour& getBackgroundColour (int mode, bool isAActive) noexcept
{
    const auto s = paletteFor (mode);
    return isAActive ? s.background : s.backgroundFlipped;
}

const juce::Colour& getTextColour (int mode, bool isAActive) noexcept
{
    const auto s = paletteFor (mode);
    return isAActive ? s.text : s.textFlipped;
}

const juce::Colour& getAccentColour (int mode, bool isAActive) noexcept
{
    const auto s = paletteFor (mode);
    return isAActive ? s.accent : s.accentFlipped;
}

Scheme getScheme (int mode, bool isAActive) noexcept
{
    const auto s = paletteFor (mode);
    return isAActive ? Scheme { s.background, s.text, s.accent }
                     : Scheme { s.backgroundFlipped, s.textFlipped, s.accentFlipped };
}

Scheme getCurrentScheme (const OstinelAudioProcessor& processor) noexcept
{
    return getScheme (processor.currentMode, processor.isAActive);
}
}
