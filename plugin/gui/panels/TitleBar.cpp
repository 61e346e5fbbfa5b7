#include "gui/panels/TitleBar.h"

#include "BinaryData.h"
#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

#ifndef TAVREL_PARTNER_URL
 #define TAVREL_PARTNER_URL ""
#endif

#ifndef TAVREL_MAKER_URL
 #define TAVREL_MAKER_URL ""
#endif

namespace
{
    // Both addresses come from the build settings; while one is empty its link opens nothing.
    const char* const partnerUrl = TAVREL_PARTNER_URL;
    const char* const makerUrl = TAVREL_MAKER_URL;

    int scaled (int value, float factor) noexcept { return (int) ((float) value * factor); }
    int divided (int value, float divisor) noexcept { return (int) ((float) value / divisor); }

    /** The two wordmarks behind the web links are outlines drawn from the glyphs of the main font,
        kept in JUCE's binary path format (non-zero winding): the partner's "Quenvar", 89 x 16 units,
        and the maker's "Korvane", 453 x 36 units. */
    juce::Path loadLogo (const char* data, int size)
    {
        juce::Path path;
        path.loadPathFromData (data, (size_t) size);
        return path;
    }
}

TitleBar::TitleBar (OstinelAudioProcessor& p)
    : processor (p),
      partnerLogo (loadLogo (BinaryData::quenvar_logo_path, BinaryData::quenvar_logo_pathSize)),
      makerLogo (loadLogo (BinaryData::korvane_logo_path, BinaryData::korvane_logo_pathSize)),
      slidersLook (p),
      modeParameterAttachment (*p.apvts.getParameter ("mode"), [this] (float v) { modeChanged (v); }, nullptr)
{
    using APVTS = juce::AudioProcessorValueTreeState;
    diffQualityAttachment = std::make_unique<APVTS::SliderAttachment> (processor.apvts, "diffQuality", diffQualitySlider);
    echoOffsetAttachment = std::make_unique<APVTS::SliderAttachment> (processor.apvts, "echoOffset", echoOffsetSlider);

    const auto setUpLabel = [] (juce::Label& label, const juce::String& text, juce::Justification j)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (j);
    };
    setUpLabel (titleLabel, "Tavrel", juce::Justification::centredLeft);
    setUpLabel (diffQualityLabel, "Diff Quality", juce::Justification::centredTop);
    setUpLabel (echoOffsetLabel, "Echo Offset", juce::Justification::centredTop);

    // The look tells the two sliders apart by these IDs.
    diffQualitySlider.setComponentID ("DiffQuality");
    echoOffsetSlider.setComponentID ("EchoOffset");
    diffQualitySlider.setLookAndFeel (&slidersLook);
    echoOffsetSlider.setLookAndFeel (&slidersLook);

    // A caption and its slider share one help text.
    diffQualityLabel.getProperties().set ("description", "Move to the left to save CPU or to the right to make the "
                                                         "diffusion more \"smeared\".");
    diffQualitySlider.getProperties() = diffQualityLabel.getProperties();
    echoOffsetLabel.getProperties().set ("description", "Change the offset of the echoes in reverse and chaos modes "
                                                        "relative to the delay time.");
    echoOffsetSlider.getProperties() = echoOffsetLabel.getProperties();

    partnerLink.setURL (juce::URL (partnerUrl));
    partnerLink.setComponentID ("QuenvarLink");
    partnerLink.getProperties().set ("description", "Visit Quenvar's website.");
    makerLink.setURL (juce::URL (makerUrl));
    makerLink.setComponentID ("KorvaneLink");
    makerLink.getProperties().set ("description", "Visit Korvane's website.");

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (diffQualityLabel);
    addAndMakeVisible (diffQualitySlider);
    addAndMakeVisible (echoOffsetLabel);
    addAndMakeVisible (echoOffsetSlider);
    addAndMakeVisible (partnerLink);
    addAndMakeVisible (makerLink);

    // The caption's opacity for the mode, then the labels' colours.
    modeParameterAttachment.sendInitialUpdate();
    updateColours();

    // Clicks on the name reach the bar, which toggles the bypass.
    titleLabel.setInterceptsMouseClicks (false, false);
}

void TitleBar::modeChanged (float newMode)
{
    // Echo offset only acts in the reverse and chaos modes.
    const bool isNormal = (int) newMode == 1;
    echoOffsetAlpha = isNormal ? 0.3f : 1.0f;
    echoOffsetSlider.setInterceptsMouseClicks (! isNormal, ! isNormal);
    repaint();
}

void TitleBar::updateColours()
{
    const auto text = PluginColours::getCurrentScheme (processor).text;

    titleLabel.setColour (juce::Label::textColourId, text);
    diffQualityLabel.setColour (juce::Label::textColourId, text);
    echoOffsetLabel.setColour (juce::Label::textColourId, text.withAlpha (echoOffsetAlpha));
}

void TitleBar::paint (juce::Graphics& g)
{
    // The name and the captions are drawn after this, in the scheme of this paint.
    updateColours();

    g.setColour (PluginColours::getCurrentScheme (processor).text);

    for (const auto& [logo, bounds] : { std::pair { &partnerLogo, partnerLinkBounds },
                                        std::pair { &makerLogo, makerLinkBounds } })
    {
        if (! bounds.isEmpty() && ! logo->getBounds().isEmpty())
            g.fillPath (*logo, logo->getTransformToScaleToFit (bounds.toFloat(), true));
    }

    // Divider halfway between the two logos, as tall as the partner's link less a sixth at each end.
    const auto right = (float) partnerLinkBounds.getRight();
    const auto dividerX = right + ((float) makerLinkBounds.getX() - right) * 0.5f;
    const auto py = (float) partnerLinkBounds.getY();
    const auto ph = (float) partnerLinkBounds.getHeight();
    juce::Path divider;
    divider.startNewSubPath (dividerX, py + ph / 6.0f);
    divider.lineTo (dividerX, py + ph - ph / 6.0f);
    g.strokePath (divider, juce::PathStrokeType (ph / 20.0f, juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::rounded));

    g.setFont (Fonts::getMainFont ((float) titleRect.getHeight() / 5.0f));
    g.drawSingleLineText (juce::String ("v") + JucePlugin_VersionString,
                          titleRect.getX() + divided (titleRect.getWidth(), 20.0f),
                          titleRect.getY() + titleRect.getHeight() - divided (titleRect.getHeight(), 17.0f));
}

void TitleBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    remainingArea = getLocalBounds();

    // The name's strip, raised a little.
    titleRect = remainingArea.removeFromLeft (divided (w, 3.7f)).translated (0, -divided (h, 25.0f));

    // Logos: the partner's takes the first part of the links area, the maker's the rest.
    auto linksArea = remainingArea.removeFromLeft (divided (remainingArea.getWidth(), 2.2f));
    const auto linksMargin = scaled (h, 0.125f);
    linksArea = linksArea.withTrimmedTop (linksMargin).withHeight (juce::jmax (0, h - 2 * linksMargin));
    auto partnerArea = linksArea.removeFromLeft (divided (linksArea.getWidth(), 2.5f));
    auto makerArea = linksArea;

    partnerLinkBounds = partnerArea.reduced (divided (partnerArea.getWidth(), 15.0f),
                                             scaled (partnerArea.getHeight(), 0.25f));
    const auto shiftX = divided (partnerLinkBounds.getWidth(), 20.0f);
    const auto shiftY = divided (partnerLinkBounds.getHeight(), 20.0f);
    partnerLinkBounds.translate (-shiftX, shiftY);

    // The maker's logo moves left by the partner's shift too.
    makerLinkBounds = makerArea.reduced (divided (makerArea.getWidth(), 15.0f), divided (makerArea.getHeight(), 3.0f))
                          .translated (-shiftX, 0);

    // Sliders with their captions below: echo offset, then diffusion quality.
    auto echoOffsetArea = remainingArea.removeFromLeft (scaled (remainingArea.getWidth(), 0.5f));
    auto diffQualityArea = remainingArea;
    const auto captionHeight = scaled (h, 0.5f);

    echoOffsetLabelBounds = echoOffsetArea.removeFromBottom (captionHeight);
    echoOffsetSliderBounds = echoOffsetArea.reduced (divided (echoOffsetArea.getWidth(), 20.0f), 0);
    diffQualityLabelBounds = diffQualityArea.removeFromBottom (captionHeight);
    diffQualitySliderBounds = diffQualityArea.reduced (divided (diffQualityArea.getWidth(), 20.0f), 0);

    titleFont = Fonts::getMainFont ((float) h / 1.25f);
    titleLabel.setFont (titleFont);
    diffQualityLabel.setFont (Fonts::getMainFont ((float) captionHeight / 2.2f));
    echoOffsetLabel.setFont (diffQualityLabel.getFont());

    titleLabel.setBounds (titleRect);
    diffQualityLabel.setBounds (diffQualityLabelBounds);
    diffQualitySlider.setBounds (diffQualitySliderBounds);
    echoOffsetLabel.setBounds (echoOffsetLabelBounds);
    echoOffsetSlider.setBounds (echoOffsetSliderBounds);
    partnerLink.setBounds (partnerLinkBounds);
    makerLink.setBounds (makerLinkBounds);
}

void TitleBar::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    const auto r = titleRect.toFloat();

    if (pos.x >= r.getX() && pos.y >= r.getY() && pos.x < r.getRight() && pos.y < r.getBottom())
    {
        if (auto* bypass = processor.apvts.getParameter ("bypassAll"))
        {
            const auto current = processor.apvts.getRawParameterValue ("bypassAll")->load();
            bypass->setValueNotifyingHost (current == 0.0f ? 1.0f : 0.0f);
        }
    }
}
