#include "EngineTestHelpers.h"

namespace
{
/** A reverse line of 256 samples (prepared for a rate of 64 Hz) written with a 0/1 pattern. */
struct SmallReverseLine
{
    SmallReverseLine()
    {
        line.prepare (64.0f, 256, &delayTime);
        EXPECT_EQ (line.size, 256);
    }

    void writePattern (int count)
    {
        for (int i = 0; i < count; ++i)
            line.write (static_cast<float> (i % 2));
    }

    float delayTime = 100.0f;
    ReverseBuffer line;
};
} // namespace

TEST (EngineReverseLine, FractionalReadsInterpolateAcrossTheRingStart)
{
    SmallReverseLine r;
    r.writePattern (260); // the write position has wrapped to 4
    ASSERT_EQ (r.line.writeIndex, 4);

    // 12.25 samples behind: a quarter of the way from the 12th newest (value 0) to the 13th (value 1).
    r.line.readLag = 10;
    r.line.segmentCount = 50; // mid-segment, window 1
    EXPECT_FLOAT_EQ (r.line.read (2.25f, 0.0f), 0.25f);
    EXPECT_EQ (r.line.readLag, 11);
    EXPECT_EQ (r.line.segmentCount, 51);

    // The offset's sign is ignored; a whole offset reads one sample exactly.
    r.line.readLag = 10;
    EXPECT_FLOAT_EQ (r.line.read (-3.0f, 0.0f), 1.0f);
}

TEST (EngineReverseLine, ReadsBeyondTheRingHoldTheOldestSample)
{
    SmallReverseLine r;
    r.writePattern (1000);
    r.line.segmentCount = 50;

    for (const auto lag : { 254, 255, 300, 100000 })
    {
        r.line.readLag = lag;
        // Never the newest samples: held at 254 behind, which holds value 0 (the newest is 1).
        EXPECT_FLOAT_EQ (r.line.read (0.0f, 0.0f), 0.0f) << lag;
    }
}

TEST (EngineReverseLine, SegmentEndRestartsBehindTheWritePosition)
{
    SmallReverseLine r;
    r.writePattern (100);
    r.line.segmentCount = 99; // at E = delay - 1
    r.line.readLag = 77;
    EXPECT_NEAR (r.line.read (0.0f, 0.25f), 0.0f, 1.0e-6f); // window 0 at the segment's last sample
    EXPECT_EQ (r.line.segmentCount, 0);
    EXPECT_EQ (r.line.readLag, 26); // 100 x 0.25 + 1

    // A segment count left beyond a shortened delay never gives a negative window.
    r.line.segmentCount = 5000;
    r.line.readLag = 2;
    EXPECT_GE (r.line.read (0.0f, 0.0f), 0.0f);
}

TEST (EngineReverseLine, FlushReadsSilenceUntilWrittenAgain)
{
    SmallReverseLine r;
    for (int i = 0; i < 300; ++i)
        r.line.write (1.0f);

    r.line.flush();
    r.line.segmentCount = 50;

    r.line.readLag = 3;
    EXPECT_EQ (r.line.read (0.0f, 0.0f), 0.0f);

    r.line.write (1.0f);
    r.line.write (1.0f);
    r.line.readLag = 1; // newest two are fresh, the third is from before the flush
    EXPECT_EQ (r.line.read (0.0f, 0.0f), 1.0f);
    r.line.readLag = 2;
    EXPECT_EQ (r.line.read (0.0f, 0.0f), 1.0f);
    r.line.readLag = 2;
    EXPECT_EQ (r.line.read (0.5f, 0.0f), 0.5f);
}

TEST (EngineCrossfade, GlideLastsThreeMillisecondsAndStartsWithThePreviousValue)
{
    Crossfade fade;
    fade.step = 1.0f / 132.3f;
    fade.start();

    float y = 0.0f;
    y = fade.process (1.0f, y);
    EXPECT_EQ (y, 0.0f); // first sample repeats the previous value

    int samples = 1;
    while (fade.fading)
    {
        y = fade.process (1.0f, y);
        ++samples;
    }

    EXPECT_EQ (y, 1.0f);
    EXPECT_NEAR (samples, 133, 1);
    EXPECT_EQ (fade.process (0.3f, y), 0.3f);
}
