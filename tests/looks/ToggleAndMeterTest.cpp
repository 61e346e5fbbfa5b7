/*
 * Tests the geometry and painting of ToggleLook, then dBMeter. For the meter it covers level
 * clamping, peak hold and fall, the meter area, painting in several schemes, and which areas it
 * asks to repaint. Every call to setLevel counts as one tick of the peak logic, so the order and
 * number of calls in each test set the peak it sees. RepaintRecorder collects the repaint requests
 * between ticks so they can be checked against the pixels that actually changed.
 */
#include "LooksTestHelpers.h"
#include "RepaintRecorder.h"

#include "gui/looks/ToggleLook.h"
#include "gui/panels/dBMeter.h"

using namespace tavrel::test;

namespace
{
// Layout values are floats, so they are compared with a tolerance of 0.01.
void expectRect (juce::Rectangle<float> actual, float x, float y, float w, float h)
{
    EXPECT_NEAR (actual.getX(), x, 0.01f);
    EXPECT_NEAR (actual.getY(), y, 0.01f);
    EXPECT_NEAR (actual.getWidth(), w, 0.01f);
    EXPECT_NEAR (actual.getHeight(), h, 0.01f);
}

using ToggleLookTest = LookFixture;
using MeterTest = LookFixture;
} // namespace

TEST (ToggleLookGeometry, PiPoSwitchAtItsPanelSize)
{
    // 44 by 78 is the switch size in the panel layout. The square thumb is as wide as the track,
    // and the name's baseline is centred at x = 22.
    const auto on = ToggleLook::getGeometry (44.0f, 78.0f, true);
    EXPECT_NEAR (on.textH, 27.857f, 0.01f);
    expectRect (on.track, 13.333f, 6.268f, 17.333f, 45.129f);
    expectRect (on.thumb, 13.333f, 6.268f, 17.333f, 17.333f);
    EXPECT_NEAR (on.fontHeight, 16.883f, 0.01f);
    EXPECT_EQ (on.textBaseline, juce::Point<int> (22, 72));

    const auto off = ToggleLook::getGeometry (44.0f, 78.0f, false);
    // When off, the thumb sits at the track's bottom: 6.268 + 45.129 - 17.333 = 34.064.
    expectRect (off.thumb, 13.333f, 34.064f, 17.333f, 17.333f);
}

TEST (ToggleLookGeometry, FlatOrEmptySwitchStaysFinite)
{
    // A wide, flat track gives a thumb as high as the track; no size gives a non-finite thumb.
    const auto flat = ToggleLook::getGeometry (200.0f, 20.0f, false);
    // A wide, flat switch must not give a thumb taller than its track.
    EXPECT_LE (flat.thumb.getHeight(), flat.track.getHeight() + 0.001f);

    // Zero width, zero height, or both: the thumb must still be finite and not negative.
    for (const auto& [w, h] : { std::pair { 0.0f, 0.0f }, std::pair { 0.0f, 50.0f }, std::pair { 50.0f, 0.0f } })
    {
        const auto geo = ToggleLook::getGeometry (w, h, true);
        EXPECT_TRUE (std::isfinite (geo.thumb.getY()) && std::isfinite (geo.thumb.getHeight()));
        EXPECT_GE (geo.thumb.getHeight(), 0.0f);
    }
}

TEST_F (ToggleLookTest, PaintsTrackThumbAndNameInTheScheme)
{
    ToggleLook look (processor);

    // The checks run once for each listed pair of mode and active slot.
    forEachScheme ({ { 1, true }, { 5, true }, { 2, false } }, [&] (int mode, bool aActive)
    {
        // On: thumb at the top (centre y 14.9), accent track below it.
        auto image = snapshotOfToggle (look, "PiPo", 44, 78, true);
        keepPicture (image, "toggle-on-mode" + juce::String (mode) + (aActive ? "A" : "B"));
        // The thumb's centre is at 6.268 + 17.333 / 2 ≈ 14.9, and it is drawn in the background
        // colour.
        EXPECT_PIXEL (image, 22, 15, background());
        EXPECT_PIXEL (image, 22, 40, accent());
        // The name is drawn under the track, in rows 55 to 72.
        EXPECT_GT (countPixels (image, { 0, 55, 44, 18 }, text()), 20);

        // Off: thumb at the bottom (centre y 42.7), the track filled in the text colour.
        image = snapshotOfToggle (look, "PiPo", 44, 78, false);
        // The off thumb's centre is at 34.064 + 8.667 ≈ 42.7.
        EXPECT_PIXEL (image, 22, 43, background());
        EXPECT_PIXEL (image, 22, 20, text());
        EXPECT_EQ (countPixels (image, image.getBounds(), accent()), 0);
    });
}

TEST_F (MeterTest, LevelIsClamped)
{
    dBMeter meter (processor);

    // Levels are clamped to 0 to 1. Any non-finite input shows as 0, including positive infinity,
    // which does not show as full scale.
    const std::pair<float, float> cases[] = {
        { 1.7f, 1.0f }, { -0.2f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f }, { 0.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& [in, shown] : cases)
    {
        SCOPED_TRACE (in);
        meter.setLevel (in);
        EXPECT_EQ (meter.getLevel(), shown);
        // Whatever level comes in, the peak must stay finite and no higher than full scale.
        EXPECT_TRUE (std::isfinite (meter.getPeak()));
        EXPECT_LE (meter.getPeak(), 1.0f);
    }
}

TEST_F (MeterTest, PeakHoldsSixtyTicksThenFallsFasterAndFaster)
{
    dBMeter meter (processor);
    meter.setLevel (0.5f);
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.5f);

    // The peak holds for the first 60 ticks after it is set.
    for (int tick = 1; tick <= 60; ++tick)
    {
        meter.setLevel (0.0f);
        ASSERT_FLOAT_EQ (meter.getPeak(), 0.5f) << "tick " << tick;
    }

    // After the hold, each tick drops the peak by a step that starts at 0.001 and grows by 1.2
    // each time. That gives 0.499, then 0.4978, then 0.49636.
    float expected = 0.5f, step = 0.001f;

    for (int tick = 0; tick < 3; ++tick)
    {
        meter.setLevel (0.0f);
        expected -= step;
        step *= 1.2f;
        EXPECT_NEAR (meter.getPeak(), expected, 1.0e-6f) << "falling tick " << tick;
    }

    // It keeps accelerating until it rests at 0, and stays there.
    int ticks = 0;
    // The cap of 1000 ticks keeps the loop finite if the peak never settles at 0. The steps add up
    // to 0.005 × (1.2^n - 1), which passes 0.5 at n = 26, well under 40 ticks.
    while (meter.getPeak() > 0.0f && ticks < 1000)
    {
        meter.setLevel (0.0f);
        ++ticks;
    }
    EXPECT_EQ (meter.getPeak(), 0.0f);
    EXPECT_LT (ticks, 40);

    meter.setLevel (0.0f);
    EXPECT_EQ (meter.getPeak(), 0.0f);

    // A new peak starts holding again with the first small step.
    meter.setLevel (0.3f);
    // After 60 held ticks, the 61st drops the new peak by the first step only: 0.3 - 0.001 =
    // 0.299. This shows the step resets for each new peak.
    for (int tick = 0; tick < 61; ++tick)
        meter.setLevel (0.1f);
    EXPECT_NEAR (meter.getPeak(), 0.299f, 1.0e-6f);
}

TEST_F (MeterTest, LouderLevelRestartsTheHold)
{
    dBMeter meter (processor);
    meter.setLevel (0.4f);

    for (int tick = 0; tick < 50; ++tick)
        meter.setLevel (0.1f);

    // A louder level sets a new peak and restarts the count. After 60 more ticks it is still held,
    // even though the old hold would have run out after 10.
    meter.setLevel (0.6f);

    for (int tick = 0; tick < 60; ++tick)
        meter.setLevel (0.1f);

    EXPECT_FLOAT_EQ (meter.getPeak(), 0.6f);
}

TEST_F (MeterTest, LayoutAtItsPanelSize)
{
    dBMeter meter (processor);
    meter.setBounds (0, 0, 34, 302);
    // At 34 by 302 the meter area is 1/7 of the width in from each side, giving x = 4.857 and
    // width 24.286. It is 5 % of the height down, y = 15.1, and 90 % of the height tall, 271.8.
    expectRect (meter.getMeterArea(), 4.857f, 15.1f, 24.286f, 271.8f);
}

TEST_F (MeterTest, PaintsBodyBarScaleAndPeakInTheScheme)
{
    forEachScheme ({ { 1, true }, { 3, true }, { 4, false } }, [&] (int mode, bool aActive)
    {
        dBMeter meter (processor);
        meter.setBounds (0, 0, 34, 302);

        // Half scale fills up to the "-6" tick at y = 151.
        meter.setLevel (0.5f);
        auto image = snapshot (meter);
        keepPicture (image, "meter-mode" + juce::String (mode) + (aActive ? "A" : "B"));
        EXPECT_PIXEL (image, 17, 100, text());         // body above the bar
        EXPECT_PIXEL (image, 17, 170, accent());       // plain-accent part of the bar
        EXPECT_PIXEL (image, 17, 219, background());   // the "-12" tick over the bar
        // The bottom 30 % of the bar starts above y = 286.9 - 81.5 ≈ 205, so y = 260 lies in the
        // darkened part.
        EXPECT_FALSE (pixelIs (image, 17, 260, accent())) << "the lowest 30 % darkens";
        EXPECT_GT (countPixels (image, { 5, 135, 24, 13 }, background()), 10);   // "-6"

        // Silence with the peak held at 0.5: the marker's top edge is at the tick.
        meter.setLevel (0.0f);
        image = snapshot (meter);
        EXPECT_PIXEL (image, 17, 153, accent());
        EXPECT_PIXEL (image, 17, 170, text());

        // A peak near full scale is not drawn.
        dBMeter nearFull (processor);
        nearFull.setBounds (0, 0, 34, 302);
        // 0.995 would put the marker at about y = 16.5, and it is not drawn. 0.98 puts it at about
        // y = 20.5, and it is drawn.
        nearFull.setLevel (0.995f);
        nearFull.setLevel (0.0f);
        image = snapshot (nearFull);
        EXPECT_PIXEL (image, 7, 18, text());

        // ... and one a little lower is.
        dBMeter highPeak (processor);
        highPeak.setBounds (0, 0, 34, 302);
        highPeak.setLevel (0.98f);
        highPeak.setLevel (0.0f);
        image = snapshot (highPeak);
        EXPECT_PIXEL (image, 7, 22, accent());
    });
}

TEST_F (MeterTest, RepaintsOnlyWhereItsDrawingChanged)
{
    // Each case settles a meter with a few ticks, then feeds one more level: the pixels that tick
    // changes must lie inside the areas the meter asked to repaint, and a tick that changes no pixel
    // asks for nothing.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Builds a list of one first level followed by the given number of repeats. held (0.6f, 0.2f,
    // 10) gives 11 levels.
    const auto held = [] (float first, float then, int ticks)
    {
        std::vector<float> levels { first };
        levels.insert (levels.end(), (size_t) ticks, then);
        return levels;
    };

    struct Case { const char* what; std::vector<float> before; float level; bool drawn; };
    // The cases that use held with 60 repeats and then one more zero tick land on the 61st tick,
    // the first one in which the peak falls.
    const Case cases[] = {
        { "silence stays silence",              {},                      0.0f,   false },
        { "below zero shows as silence",        {},                      -0.2f,  false },
        { "not a number shows as silence",      {},                      nan,    false },
        { "full scale stays full",              { 1.0f },                1.7f,   false },
        { "echo far below a pixel",             {},                      1.0e-6f, false },
        { "change far below a pixel",           { 0.5f },                0.5000001f, false },
        { "steady level, peak held",            { 0.3f, 0.3f },          0.3f,   false },
        { "lower level, peak held",             held (0.6f, 0.2f, 10),   0.2f,   false },
        { "hidden low peak falls",              held (0.005f, 0.0f, 61), 0.0f,   false },
        { "hidden peak near full scale falls",  held (0.995f, 0.0f, 61), 0.0f,   false },
        { "small rise",                         { 0.3f },                0.31f,  true },
        { "small fall",                         { 0.31f },               0.3f,   true },
        { "rise from silence",                  {},                      0.5f,   true },
        { "fall to silence",                    { 0.5f },                0.0f,   true },
        { "fall into the rounded foot",         { 0.2f },                0.005f, true },
        { "held peak starts to fall",           held (0.5f, 0.0f, 60),   0.0f,   true },
        { "falling peak comes into sight",      held (0.9905f, 0.0f, 60), 0.0f,  true },
        { "falling peak goes out of sight",     held (0.0105f, 0.0f, 60), 0.0f,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dBMeter meter (processor);
        meter.setBounds (0, 0, 34, 302);
        // The recorder is cleared after the first snapshot, so only requests from the final
        // setLevel are checked.
        auto& recorder = RepaintRecorder::attachTo (meter);

        for (const auto level : c.before)
            meter.setLevel (level);

        const auto before = snapshot (meter);
        recorder.clear();
        meter.setLevel (c.level);
        const auto after = snapshot (meter);

        int changedPixels = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                {
                    ++changedPixels;
                    const auto inside = std::any_of (recorder.areas.begin(), recorder.areas.end(),
                                                     [x, y] (const auto& area) { return area.contains (x, y); });
                    ASSERT_TRUE (inside) << "pixel " << x << ", " << y << " changed outside the repainted areas";
                }

        // Pixels must change exactly in the cases marked drawn, and the meter must never ask to
        // repaint the whole component.
        EXPECT_EQ (changedPixels > 0, c.drawn);
        EXPECT_EQ (recorder.wholeRepaints, 0);

        // A tick that draws nothing must make no repaint request at all, not even an empty one.
        if (c.drawn)
            EXPECT_GT (recorder.areas.size(), 0);
        else
            EXPECT_EQ (recorder.requests(), 0);
    }
}

TEST_F (MeterTest, SmallLevelChangeRepaintsAThinBandOnly)
{
    dBMeter meter (processor);
    meter.setBounds (0, 0, 34, 302);
    auto& recorder = RepaintRecorder::attachTo (meter);
    // Holding the peak at 0.8 keeps the marker still, so the only change is the top of the bar.
    meter.setLevel (0.8f); // a peak held above, which stays where it is
    meter.setLevel (0.5f);
    recorder.clear();

    // A rise of 0.01 × 271.8 ≈ 2.7 px above y = 151.
    meter.setLevel (0.51f); // the bar's top rises from y = 151 by 2.7 px
    ASSERT_EQ (recorder.areas.size(), 1);
    const auto area = recorder.areas.getFirst();
    EXPECT_LE (area.getHeight(), 6);
    EXPECT_TRUE (area.contains (17, 151 - 2));
    // The single band is at most 6 px high and leaves at least 3 px free on each side.
    EXPECT_LE (area.getWidth(), 34 - 2 * 3);
}
