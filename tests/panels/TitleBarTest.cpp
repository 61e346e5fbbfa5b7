/*
 * Tests the title bar built on the processor. It covers child layout at 852 x 90 and at degenerate
 * sizes, two sliders bound both ways to their parameters, and the name strip toggling bypass on
 * release. It also checks that the echo-offset slider fades and passes clicks to the bar in mode 1
 * only, plus the help texts, the link targets and the painted logos, divider and version text. The
 * fixture shows and sizes the bar, so each test starts from the default layout. Clicks go through
 * clickAndDrag, which sends press, optional drag and release to whatever getComponentAt finds, so
 * a child that lets clicks through hands them to the bar.
 */
#include "PanelsTestHelpers.h"

#include "BinaryData.h"
#include "gui/PluginColours.h"
#include "gui/panels/TitleBar.h"

using namespace tavrel::test;

namespace
{
struct TitleBarTest : public ::testing::Test
{
    // getComponentAt reports only visible components, so without setVisible the clickAt helper
    // would find nothing.
    TitleBarTest()
    {
        bar.setVisible (true);
        bar.setSize (852, 90);
    }

    OstinelAudioProcessor processor;
    // Built from the processor declared above it, which is therefore constructed first.
    TitleBar bar { processor };

    juce::Slider& echoOffsetSlider() { return childWithID<juce::Slider> (bar, "EchoOffset"); }
    juce::Slider& diffQualitySlider() { return childWithID<juce::Slider> (bar, "DiffQuality"); }
    juce::Label& echoOffsetLabel() { return labelWithText (bar, "Echo Offset"); }

    // Any non-zero value counts as bypassed.
    bool bypassed() { return getParameter (processor.apvts, "bypassAll") != 0.0f; }

    /** Press and release at a point of the bar, as delivered to whatever takes the press. */
    juce::Component* clickAt (int x, int y) { return clickAndDrag (bar, { x, y }); }
};
} // namespace

TEST_F (TitleBarTest, LayoutAtTheDefaultEditorWidth)
{
    // The strip starts 3 px above the bar and is as tall as the bar, and the title label fills
    // exactly this rectangle.
    EXPECT_EQ (bar.titleRect, juce::Rectangle<int> (0, -3, 230, 90));
    EXPECT_EQ (bar.titleLabel.getBounds(), bar.titleRect);
    EXPECT_EQ (childWithID (bar, "QuenvarLink").getBounds(), juce::Rectangle<int> (233, 29, 98, 34));
    EXPECT_EQ (childWithID (bar, "KorvaneLink").getBounds(), juce::Rectangle<int> (349, 33, 148, 24));
    // Each caption is 16 px wider than its slider and centred under it: 520 + 154 / 2 = 597 = 512
    // + 170 / 2. Sliders take the top 45 px and captions the bottom 45.
    EXPECT_EQ (echoOffsetSlider().getBounds(), juce::Rectangle<int> (520, 0, 154, 45));
    EXPECT_EQ (echoOffsetLabel().getBounds(), juce::Rectangle<int> (512, 45, 170, 45));
    EXPECT_EQ (diffQualitySlider().getBounds(), juce::Rectangle<int> (690, 0, 154, 45));
    EXPECT_EQ (labelWithText (bar, "Diff Quality").getBounds(), juce::Rectangle<int> (682, 45, 170, 45));

    EXPECT_FLOAT_EQ (bar.titleFont.getHeight(), 72.0f);
    EXPECT_FLOAT_EQ (bar.titleLabel.getFont().getHeight(), 72.0f);
    // Caption font height is half the bar height divided by 2.2: 45 / 2.2 ≈ 20.45.
    EXPECT_NEAR (echoOffsetLabel().getFont().getHeight(), 45.0f / 2.2f, 0.01f);
    EXPECT_NEAR (labelWithText (bar, "Diff Quality").getFont().getHeight(), 45.0f / 2.2f, 0.01f);
}

TEST_F (TitleBarTest, TinyAndEmptySizesLayOutWithoutNegativeAreas)
{
    // The small 7 x 3 case checks that margins larger than the bar do not produce negative sizes.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (852, 0), juce::Point<int> (0, 90), juce::Point<int> (7, 3) })
    {
        bar.setSize (size.x, size.y);

        for (auto* child : bar.getChildren())
        {
            // Only non-negative sizes are required here, not empty ones.
            EXPECT_GE (child->getWidth(), 0) << size.toString();
            EXPECT_GE (child->getHeight(), 0) << size.toString();
        }

        EXPECT_NO_THROW (snapshotOf (bar));
    }
}

TEST_F (TitleBarTest, SlidersFollowTheirParametersBothWays)
{
    // The diffusion quality runs from 1 to 8 and starts at the top of its range.
    EXPECT_EQ (diffQualitySlider().getMinimum(), 1.0);
    EXPECT_EQ (diffQualitySlider().getMaximum(), 8.0);
    EXPECT_EQ (diffQualitySlider().getValue(), 8.0);

    diffQualitySlider().setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (getParameter (processor.apvts, "diffQuality"), 3.0f);
    setParameter (processor.apvts, "diffQuality", 6.0f);
    EXPECT_EQ (diffQualitySlider().getValue(), 6.0);

    echoOffsetSlider().setValue (0.25, juce::sendNotificationSync);
    // Compared with a tolerance because the value passes through a float parameter.
    EXPECT_NEAR (getParameter (processor.apvts, "echoOffset"), 0.25f, 1.0e-6f);
    setParameter (processor.apvts, "echoOffset", 0.75f);
    EXPECT_NEAR (echoOffsetSlider().getValue(), 0.75, 1.0e-6);
}

TEST_F (TitleBarTest, AClickOnTheNameStripTogglesBypass)
{
    HostRecorder host (processor);

    // On the name, below the name text at the strip's bottom, and on the version text.
    for (const auto& point : { juce::Point<int> (100, 40), juce::Point<int> (5, 86), juce::Point<int> (20, 78) })
    {
        SCOPED_TRACE (point.toString());
        // Read afresh each time, so the three clicks alternate 0 to 1 to 0 to 1, matching the
        // recorded events.
        const bool before = bypassed();
        EXPECT_EQ (clickAt (point.x, point.y), &bar); // the name lets the click through
        EXPECT_NE (bypassed(), before);
    }

    // Each toggle is a plain value change the host is told about, with no gesture.
    EXPECT_EQ (host.events, (std::vector<std::string> { "bypassAll=1", "bypassAll=0", "bypassAll=1" }));
}

TEST_F (TitleBarTest, ClicksOutsideTheNameStripLeaveBypassAlone)
{
    // In mode 1 the echo-offset slider lets presses through, so the point at (560, 20) reaches the
    // bar itself.
    setParameter (processor.apvts, "mode", 1.0f);

    // The last column of the strip, the slider captions, the faded echo-offset slider (whose press
    // reaches the bar), the gap between the logos and the bar's far right.
    for (const auto& point : { juce::Point<int> (230, 40), juce::Point<int> (600, 70), juce::Point<int> (560, 20),
                               juce::Point<int> (340, 5), juce::Point<int> (851, 89) })
    {
        SCOPED_TRACE (point.toString());
        clickAt (point.x, point.y);
        EXPECT_FALSE (bypassed());
    }

    // A press that reaches the bar on the name counts only if it is released inside the strip.
    bar.mouseUp (mouseEventAt (bar, { 231.0f, 10.0f }));
    EXPECT_FALSE (bypassed());
    // mouseUp is called without a press, so only the release position decides. 229.5 lies inside
    // the 230-wide strip and 231 lies beyond it.
    bar.mouseUp (mouseEventAt (bar, { 229.5f, 10.0f }));
    EXPECT_TRUE (bypassed());
}

TEST_F (TitleBarTest, EchoOffsetIsFadedAndInertInNormalModeOnly)
{
    const auto sliderCentre = echoOffsetSlider().getBounds().getCentre();

    // Ending on mode 1 again checks that the fade and pass-through return after leaving it.
    for (int mode : { 1, 2, 3, 4, 5, 1 })
    {
        SCOPED_TRACE (mode);
        setParameter (processor.apvts, "mode", (float) mode);
        setParameter (processor.apvts, "echoOffset", 0.5f);
        // Painting the bar is what sets the caption colours read next.
        snapshotOf (bar);

        const bool normal = mode == 1;
        // 76 is the alpha of the scheme text colour at 0.3: 0.3 * 255 = 76.5, stored as 76.
        EXPECT_EQ (echoOffsetLabel().findColour (juce::Label::textColourId).getAlpha(), normal ? 76 : 255);
        EXPECT_EQ (labelWithText (bar, "Diff Quality").findColour (juce::Label::textColourId).getAlpha(), 255);

        // A 40 px drag to the right from the slider's centre raises the value only if the slider
        // itself takes the press.
        auto* target = clickAndDrag (bar, sliderCentre, 40.0f);

        if (normal)
        {
            EXPECT_EQ (target, &bar);
            EXPECT_EQ (getParameter (processor.apvts, "echoOffset"), 0.5f);
        }
        else
        {
            EXPECT_EQ (target, &echoOffsetSlider());
            EXPECT_GT (getParameter (processor.apvts, "echoOffset"), 0.5f);
        }

        // Neither the bar nor the slider toggles bypass here, because the press lies outside the
        // name strip.
        EXPECT_FALSE (bypassed());
    }
}

TEST_F (TitleBarTest, EchoOffsetRuleFollowsHostAutomationFromAnyThread)
{
    // In the default mode 1 the slider takes no clicks itself and lets none reach its children.
    EXPECT_EQ (interceptsClicks (echoOffsetSlider()), "00");

    // Set from another thread, the change reaches the bar only through the message loop, hence the
    // pump before checking.
    setParameterFromAnotherThread (processor.apvts, "mode", 4.0f);
    pumpMessages();
    EXPECT_EQ (interceptsClicks (echoOffsetSlider()), "11");
    snapshotOf (bar);
    EXPECT_EQ (echoOffsetLabel().findColour (juce::Label::textColourId).getAlpha(), 255);

    setParameterFromAnotherThread (processor.apvts, "mode", 1.0f);
    pumpMessages();
    EXPECT_EQ (interceptsClicks (echoOffsetSlider()), "00");
    snapshotOf (bar);
    EXPECT_EQ (echoOffsetLabel().findColour (juce::Label::textColourId).getAlpha(), 76);
}

TEST_F (TitleBarTest, ModeAlreadySetWhenTheBarIsBuiltIsHonoured)
{
    // The bar must read the mode at construction, since no later change will tell it.
    setParameter (processor.apvts, "mode", 3.0f);
    TitleBar another (processor);
    EXPECT_EQ (interceptsClicks (childWithID (another, "EchoOffset")), "11");
}

TEST_F (TitleBarTest, HelpTextsAndLinks)
{
    EXPECT_EQ (description (echoOffsetLabel()),
               "Change the offset of the echoes in reverse and chaos modes relative to the delay time.");
    EXPECT_EQ (description (echoOffsetSlider()), description (echoOffsetLabel()));
    EXPECT_EQ (description (labelWithText (bar, "Diff Quality")),
               "Move to the left to save CPU or to the right to make the diffusion more \"smeared\".");
    EXPECT_EQ (description (diffQualitySlider()), description (labelWithText (bar, "Diff Quality")));

    auto& partner = childWithID<juce::HyperlinkButton> (bar, "QuenvarLink");
    auto& maker = childWithID<juce::HyperlinkButton> (bar, "KorvaneLink");
    EXPECT_EQ (description (partner), "Visit Quenvar's website.");
    EXPECT_EQ (description (maker), "Visit Korvane's website.");

    // The addresses come from the build settings (never opened here).
    EXPECT_EQ (partner.getURL().toString (false), juce::String (TAVREL_PARTNER_URL));
    // Both link addresses come from build-time macros.
    EXPECT_EQ (maker.getURL().toString (false), juce::String (TAVREL_MAKER_URL));
    EXPECT_TRUE (partner.getButtonText().isEmpty());
    EXPECT_TRUE (maker.getButtonText().isEmpty());
    // The title label has no help text of its own.
    EXPECT_EQ (description (bar.titleLabel), "");
}

TEST_F (TitleBarTest, LogosDividerAndVersionTakeTheSchemeTextColour)
{
    EXPECT_STREQ (JucePlugin_VersionString, "1.2.1");

    // Mode 1 in slot A and mode 5 in slot B give two different schemes.
    for (const auto& [mode, aActive] : { std::pair { 1, true }, std::pair { 5, false } })
    {
        SCOPED_TRACE (juce::String (mode) + (aActive ? " A" : " B"));
        processor.currentMode = mode;
        processor.isAActive = aActive;

        const auto text = PluginColours::getTextColour (mode, aActive);
        const auto image = snapshotOf (bar); // the bar's own paint gives the labels their colour

        EXPECT_EQ (bar.titleLabel.findColour (juce::Label::textColourId), text);
        EXPECT_EQ (labelWithText (bar, "Diff Quality").findColour (juce::Label::textColourId), text);
        EXPECT_EQ (echoOffsetLabel().findColour (juce::Label::textColourId), text.withAlpha (0.3f));

        // Each logo is drawn inside its link's bounds and nowhere else around it.
        const auto partner = childWithID (bar, "QuenvarLink").getBounds();
        const auto maker = childWithID (bar, "KorvaneLink").getBounds();
        int partnerPixels = 0, makerPixels = 0;

        // The columns 231 to 504 cover both links (233 to 331 and 349 to 497). Exact text-colour
        // pixels may lie only in a link or on column 340, which is halfway between them: (331 +
        // 349) / 2 = 340.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 231; x < 505; ++x)
                if (image.getPixelAt (x, y) == text)
                {
                    EXPECT_TRUE (partner.contains (x, y) || maker.contains (x, y) || x == 340) << x << "," << y;
                    (partner.contains (x, y) ? partnerPixels : makerPixels)++;
                }

        // More than 100 pixels each, so a logo that is not drawn fails.
        EXPECT_GT (partnerPixels, 100);
        EXPECT_GT (makerPixels, 100);

        // The divider halfway between the links, a sixth in from the partner link's ends.
        EXPECT_GT (image.getPixelAt (340, 46).getAlpha(), 150);
        EXPECT_TRUE (sameRgb (image.getPixelAt (340, 46), text));
        EXPECT_EQ (image.getPixelAt (340, 30).getAlpha(), 0);

        // The version text lies in the strip's lower left, under the name's baseline.
        int versionPixels = 0;
        // The version area is searched for exact text-colour pixels below the title text.
        for (int y = 66; y < 84; ++y)
            for (int x = 11; x < 60; ++x)
                versionPixels += image.getPixelAt (x, y) == text ? 1 : 0;
        EXPECT_GT (versionPixels, 20);
    }
}

TEST (TitleBarLogos, ResourcesHoldTheTwoWordmarks)
{
    // A resource read with a wrong size, or the two swapped, shows up in the outline's measures.
    struct Case { const char* data; int size; float width, height; };
    // The expected outline sizes differ widely (89 x 16 against 453 x 36), so swapped resources or
    // a truncated read would change the measured bounds.
    const Case cases[] = {
        { BinaryData::quenvar_logo_path, BinaryData::quenvar_logo_pathSize, 89.0f, 16.0f },
        { BinaryData::korvane_logo_path, BinaryData::korvane_logo_pathSize, 453.0f, 36.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        juce::Path logo;
        // Reads the stored path format from the resource, using its size as the data length.
        logo.loadPathFromData (c.data, (size_t) c.size);

        const auto bounds = logo.getBounds();
        EXPECT_NEAR (bounds.getWidth(), c.width, 1.0f);
        EXPECT_NEAR (bounds.getHeight(), c.height, 1.0f);
        // The winding rule is part of the stored path data, so this checks it was read.
        EXPECT_TRUE (logo.isUsingNonZeroWinding());
    }
}
