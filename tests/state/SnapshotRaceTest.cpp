// A block reads each parameter once and plays what it read. A write that lands while the audio thread reads
// the parameters is heard by the next block, and so is a return to the value read before it.
#include "PausingListener.h"
#include "StateTestHelpers.h"

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Holds the audio thread right after a block has read one parameter. */
struct HeldRead : HeldThread
{
    HeldRead (OstinelAudioProcessor& p, int parameterIndex) : processor (p), index (parameterIndex)
    {
        processor.liveParams.sources.afterReadContext = this;
        processor.liveParams.sources.afterRead = [] (void* context, int readIndex)
        {
            if (auto& self = *static_cast<HeldRead*> (context); readIndex == self.index)
                self.holdHere();
        };
    }

    ~HeldRead()
    {
        release();
        processor.liveParams.sources.afterRead = nullptr;
    }

    OstinelAudioProcessor& processor;
    const int index;
};

TEST (BlockSnapshot, AReturnToTheValueABlockReadIsPlayedAfterAWriteInBetween)
{
    // Tape is set to 0.3, a block reads it, 0.5 is written while that block is held right after its read,
    // then Tape comes back to 0.3: by a drag, or by a switch to B, whose Tape is 0.3.
    const float first = 0.3f, between = 0.5f;

    for (const bool backBySwitch : { false, true })
    {
        SCOPED_TRACE (backBySwitch ? "back by a switch to B" : "back by a drag");
        SlotsRig rig;
        auto& p = rig.p;
        auto soundB = rig.soundB;
        soundB.tape = first;
        setWaitingB (p, soundB);

        setParameter (p.apvts, "tape", first);
        HeldRead held (p, p.apvts.getParameter ("tape")->getParameterIndex());
        ASSERT_TRUE (held.run ([&rig] { rig.render(); }));
        setParameter (p.apvts, "tape", between);
        held.release();

        if (backBySwitch)
            setSwitch (p, "b", 1.0f);
        else
            setParameter (p.apvts, "tape", first);

        ASSERT_NEAR (live (p, "tape"), first, 1.0e-6f);

        int stale = 0;
        for (int block = 0; block < 200; ++block)
        {
            rig.render();
            stale += std::abs (p.liveParams.tape - first) > 1.0e-6f ? 1 : 0;
        }

        EXPECT_EQ (stale, 0) << "blocks playing a Tape the parameter no longer holds";
    }
}
} // namespace
