#include "LooksTestHelpers.h"

#include "TestHelpers.h"
#include "gui/looks/RotarySliderLook.h"

using namespace tavrel::test;

namespace
{
struct KnobLook : public LookFixture
{
    /** Paints a knob with this component ID and returns the label the look chose for it. */
    juce::String labelFor (const juce::String& id)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setComponentID (id);
        knob.setLookAndFeel (&look);
        knob.setBounds (0, 0, 110, 100);
        snapshot (knob);
        knob.setLookAndFeel (nullptr);
        return look.getLabelText();
    }

    RotarySliderLook look { processor };
};

struct LabelCase
{
    const char* id;
    std::vector<std::pair<const char*, float>> parameters;
    bool spreadHeld;
    const char* expected;
};
} // namespace

TEST_F (KnobLook, LabelsShowTimeValuesAndHeldSpread)
{
    const LabelCase cases[] = {
        { "Time Ms", { { "timeMs", 1.0f } }, false, "1000ms" },
        { "Time Ms", { { "timeMs", 0.0f } }, false, "0ms" },
        { "Time Nrm", { { "timeNrm", 3.0f } }, false, "1/8" },
        { "Time Nrm", { { "timeNrm", 0.0f } }, false, "1/1" },
        { "Time Trip", { { "timeTrip", 4.0f } }, false, "1/16t" },
        { "Time Dot", { { "timeDot", 0.0f } }, false, "1/1." },
        { "Time Dot", { { "timeDot", 4.0f } }, false, "1/16." },
        { "Spread", { { "spread", 0.25f }, { "pipo", 0.0f } }, true, "2ms" },
        { "Spread", { { "spread", -0.05f }, { "pipo", 0.0f } }, true, "0ms" },
        { "Spread", { { "spread", -0.37f }, { "pipo", 0.0f } }, true, "-3ms" },
        { "Spread", { { "spread", 1.0f }, { "pipo", 0.0f } }, true, "10ms" },
        { "Spread", { { "spread", 0.25f }, { "pipo", 1.0f } }, true, "Spread" },
        { "Spread", { { "spread", 0.25f }, { "pipo", 0.0f } }, false, "Spread" },
        { "Timer", { { "timeMs", 1.0f } }, false, "Timer" },
        { "Diff Amt", {}, false, "Diff Amt" },
        { "time ms", { { "timeMs", 1.0f } }, false, "time ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " -> " + c.expected);

        for (const auto& [id, value] : c.parameters)
            setParameter (processor.apvts, id, value);

        processor.spreadHeld = c.spreadHeld;
        EXPECT_EQ (labelFor (c.id), juce::String (c.expected));
    }
}

TEST_F (KnobLook, TimeMsFollowsTheEngineMapping)
{
    // 200 ms sits at the middle of the knob.
    setParameter (processor.apvts, "timeMs", 0.5f);
    const auto label = labelFor ("Time Ms");
    const auto ms = label.upToFirstOccurrenceOf ("ms", false, false).getIntValue();
    EXPECT_TRUE (label.endsWith ("ms")) << label;
    EXPECT_NEAR (ms, 200, 1) << label;
}

TEST_F (KnobLook, PaintsFaceArcAndLabelInTheScheme)
{
    for (const auto& [mode, aActive] : { std::pair { 1, true }, std::pair { 4, true }, std::pair { 3, false } })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode) + (aActive ? " A" : " B"));
        setScheme (mode, aActive);

        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setComponentID ("Feedback");
        knob.setLookAndFeel (&look);
        knob.setRange (0.0, 1.0);
        knob.setValue (1.0, juce::dontSendNotification);
        knob.setBounds (0, 0, 110, 100);
        const auto image = snapshot (knob);
        knob.setLookAndFeel (nullptr);
        keepPicture (image, "knob-mode" + juce::String (mode) + (aActive ? "A" : "B"));

        // D = 56.82, centre (55, 43.48): the face above the centre, clear of the pointer (which points
        // down-right at the full value), and the value arc at 12 o'clock on the ring of radius 28.41.
        EXPECT_PIXEL (image, 55, 33, text());
        EXPECT_PIXEL (image, 55, 15, accent());
        EXPECT_PIXEL (image, 0, 0, juce::Colours::transparentBlack);

        // The label "Feedback" sits below the knob with its baseline at y = 86.
        EXPECT_GT (countPixels (image, { 0, 72, 110, 15 }, text()), 40);
        EXPECT_EQ (countPixels (image, { 0, 87, 110, 13 }, text()), 0);
    }
}

TEST_F (KnobLook, SpreadArcGrowsFromTwelveOClock)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setComponentID ("Spread");
    knob.setLookAndFeel (&look);
    knob.setRange (-1.0, 1.0);
    knob.setBounds (0, 0, 110, 100);

    // At the middle the arc has no length and the pointer stands straight up.
    knob.setValue (0.0, juce::dontSendNotification);
    auto image = snapshot (knob);
    EXPECT_PIXEL (image, 55, 30, accent());
    EXPECT_FALSE (pixelIs (image, 35, 24, accent())) << describePixel (image, 35, 24);

    // At -1 the arc runs counter-clockwise from 12 o'clock: the ring at 10:30 is accent.
    knob.setValue (-1.0, juce::dontSendNotification);
    image = snapshot (knob);
    const auto ringX = (int) (55.0f - 28.41f * 0.7071f);
    const auto ringY = (int) (43.48f - 28.41f * 0.7071f);
    EXPECT_PIXEL (image, ringX, ringY, accent());
    // ... and the ring at 1:30 stays the track colour.
    EXPECT_PIXEL (image, (int) (55.0f + 28.41f * 0.7071f) + 1, ringY, text());

    knob.setLookAndFeel (nullptr);
}
