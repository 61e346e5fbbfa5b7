#pragma once

#include <juce_graphics/juce_graphics.h>

class OstinelAudioProcessor;

/** The editor's five colour schemes, one per delay mode, and the rule that picks a colour.

    Each scheme has a light variant for split-testing slot A and a dark ("Flipped") variant for slot B;
    the accent is the same in both. Drawing code never keeps a colour: it asks again at every paint
    with the processor's current mode and slot. The colours handed to labels and other child controls
    are set again by their panel's paint, which runs before theirs.
*/
namespace PluginColours
{
    /** One scheme: the light colours and their dark ("Flipped") counterparts. */
    struct Palette
    {
        Palette (juce::uint32 bg, juce::uint32 tx, juce::uint32 ac, juce::uint32 bgF, juce::uint32 txF, juce::uint32 acF)
            : background (bg), text (tx), accent (ac), backgroundFlipped (bgF), textFlipped (txF), accentFlipped (acF)
        {
        }

        juce::Colour background, text, accent;
        juce::Colour backgroundFlipped, textFlipped, accentFlipped;
    };

    /** The five schemes, indexed by delay mode 1 to 5 less one. */
    inline const Palette palettes[] {
        // background  text        accent      backgroundFlipped  textFlipped  accentFlipped
        { 0xfff1f1f1,  0xff120309, 0xffbd3b3b, 0xff303030,        0xff665f5f,  0xffbd3b3b }, // 1 Normal
        { 0xfff1f1f1,  0xff2b4141, 0xff1b998b, 0xff3e403f,        0xff666666,  0xff1b998b }, // 2 Rev Forw
        { 0xfff1f1f1,  0xff353831, 0xff8963ba, 0xff2c3031,        0xff5a5f61,  0xff8963ba }, // 3 Pure Rev
        { 0xfff1f1f1,  0xff002a32, 0xfff19a3e, 0xff313638,        0xff665f5c,  0xfff19a3e }, // 4 Chaos
        { 0xfff1f1f1,  0xff494947, 0xff4aad52, 0xff393c3b,        0xff6d7370,  0xff4aad52 }, // 5 Rev Chaos
    };

    // Each scheme by name: its six colours are the entries of its row above.
    namespace Normal
    {
        inline const juce::Colour& background        = palettes[0].background;
        inline const juce::Colour& text              = palettes[0].text;
        inline const juce::Colour& accent            = palettes[0].accent;
        inline const juce::Colour& backgroundFlipped = palettes[0].backgroundFlipped;
        inline const juce::Colour& textFlipped       = palettes[0].textFlipped;
        inline const juce::Colour& accentFlipped     = palettes[0].accentFlipped;
    }

    namespace RevFrow
    {
        inline const juce::Colour& background        = palettes[1].background;
        inline const juce::Colour& text              = palettes[1].text;
        inline const juce::Colour& accent            = palettes[1].accent;
        inline const juce::Colour& backgroundFlipped = palettes[1].backgroundFlipped;
        inline const juce::Colour& textFlipped       = palettes[1].textFlipped;
        inline const juce::Colour& accentFlipped     = palettes[1].accentFlipped;
    }

    namespace PureRev
    {
        inline const juce::Colour& background        = palettes[2].background;
        inline const juce::Colour& text              = palettes[2].text;
        inline const juce::Colour& accent            = palettes[2].accent;
        inline const juce::Colour& backgroundFlipped = palettes[2].backgroundFlipped;
        inline const juce::Colour& textFlipped       = palettes[2].textFlipped;
        inline const juce::Colour& accentFlipped     = palettes[2].accentFlipped;
    }

    namespace Chaos
    {
        inline const juce::Colour& background        = palettes[3].background;
        inline const juce::Colour& text              = palettes[3].text;
        inline const juce::Colour& accent            = palettes[3].accent;
        inline const juce::Colour& backgroundFlipped = palettes[3].backgroundFlipped;
        inline const juce::Colour& textFlipped       = palettes[3].textFlipped;
        inline const juce::Colour& accentFlipped     = palettes[3].accentFlipped;
    }

    namespace RevChaos
    {
        inline const juce::Colour& background        = palettes[4].background;
        inline const juce::Colour& text              = palettes[4].text;
        inline const juce::Colour& accent            = palettes[4].accent;
        inline const juce::Colour& backgroundFlipped = palettes[4].backgroundFlipped;
        inline const juce::Colour& textFlipped       = palettes[4].textFlipped;
        inline const juce::Colour& accentFlipped     = palettes[4].accentFlipped;
    }

    /** Background of the scheme for mode 1 to 5 (any other value: Normal); the dark variant while slot B is live. */
    const juce::Colour& getBackgroundColour (int mode, bool isAActive) noexcept;

    /** Text colour of the scheme for the mode; the dark variant while slot B is live. */
    const juce::Colour& getTextColour (int mode, bool isAActive) noexcept;

    /** Accent colour of the scheme for the mode (the same in both variants). */
    const juce::Colour& getAccentColour (int mode, bool isAActive) noexcept;

    /** The three colours one paint uses, as the three getters above give them. */
    struct Scheme
    {
        juce::Colour background, text, accent;
    };

    /** Background, text and accent for the mode and slot. */
    Scheme getScheme (int mode, bool isAActive) noexcept;

    /** Background, text and accent for the processor's mode and slot at this moment: paint code asks
        again each time instead of keeping the result. */
    Scheme getCurrentScheme (const OstinelAudioProcessor& processor) noexcept;
}
