#pragma once

#include <juce_graphics/juce_graphics.h>

class OstinelAudioProcessor;

/** The editor's five colour schemes, one per delay mode, and the rule that picks a colour.

    Each scheme has a light variant for split-testing slot A and a dark ("Flipped") variant for slot B;
    the accent is the same in both. Drawing code never keeps a colour: it asks again at every paint
    with the processor's current mode and slot.
*/
namespace PluginColours
{
    namespace Normal
    {
        inline const juce::Colour background        { 0xfff1f1f1 };
        inline const juce::Colour text              { 0xff120309 };
        inline const juce::Colour accent            { 0xffbd3b3b };
        inline const juce::Colour backgroundFlipped { 0xff303030 };
        inline const juce::Colour textFlipped       { 0xff665f5f };
        inline const juce::Colour accentFlipped     { 0xffbd3b3b };
    }

    namespace RevFrow
    {
        inline const juce::Colour background        { 0xfff1f1f1 };
        inline const juce::Colour text              { 0xff2b4141 };
        inline const juce::Colour accent            { 0xff1b998b };
        inline const juce::Colour backgroundFlipped { 0xff3e403f };
        inline const juce::Colour textFlipped       { 0xff666666 };
        inline const juce::Colour accentFlipped     { 0xff1b998b };
    }

    namespace PureRev
    {
        inline const juce::Colour background        { 0xfff1f1f1 };
        inline const juce::Colour text              { 0xff353831 };
        inline const juce::Colour accent            { 0xff8963ba };
        inline const juce::Colour backgroundFlipped { 0xff2c3031 };
        inline const juce::Colour textFlipped       { 0xff5a5f61 };
        inline const juce::Colour accentFlipped     { 0xff8963ba };
    }

    namespace Chaos
    {
        inline const juce::Colour background        { 0xfff1f1f1 };
        inline const juce::Colour text              { 0xff002a32 };
        inline const juce::Colour accent            { 0xfff19a3e };
        inline const juce::Colour backgroundFlipped { 0xff313638 };
        inline const juce::Colour textFlipped       { 0xff665f5c };
        inline const juce::Colour accentFlipped     { 0xfff19a3e };
    }

    namespace RevChaos
    {
        inline const juce::Colour background        { 0xfff1f1f1 };
        inline const juce::Colour text              { 0xff494947 };
        inline const juce::Colour accent            { 0xff4aad52 };
        inline const juce::Colour backgroundFlipped { 0xff393c3b };
        inline const juce::Colour textFlipped       { 0xff6d7370 };
        inline const juce::Colour accentFlipped     { 0xff4aad52 };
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
