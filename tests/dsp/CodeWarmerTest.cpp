// Keeping code warm reads the plug-in's own machine code ahead of its use. Those reads stay inside the
// range it is given (the sanitizer build checks every one), and the regions it is given for the voice
// loops and the diffusers' lanes are where that code lies.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/CodeResidency.h"
#include "dsp/CodeWarmer.h"
#include "dsp/VoiceCode.h"
#include "dsp/VoiceTable.h"

#include <cstdint>
#include <vector>

namespace
{
std::uintptr_t addressOf (const void* p)
{
    return reinterpret_cast<std::uintptr_t> (p);
}

TEST (CodeWarmer, ReadsOnlyInsideTheReadableRangeWhateverTheRegions)
{
    // Regions reach far beyond the buffer, which holds the readable range; a read past the buffer
    // would be reported by the sanitizers. Empty and missing regions are passed over.
    std::vector<unsigned char> buffer (8 * 1024, 7);
    const auto* const base = buffer.data();

    CodeWarmer warmer;
    warmer.setReadable (addressOf (base + 1024), addressOf (base + 4096));

    const CodeWarmer::Region regions[] {
        { base + 2048, CodeWarmer::voiceBytes },
        { nullptr, 4096 },
        { base, 0 },
        { base + 4000, 64 * 1024 },
        { base + 8000, 100 },
    };

    for (const auto numLines : { 0, 1, 9, 129 })
        for (int call = 0; call < 2000; ++call)
            warmer.step (regions, static_cast<int> (std::size (regions)), numLines);

    // Nothing to warm ends at once, whatever the budget.
    const CodeWarmer::Region nothing[] { { nullptr, 0 }, { base, 0 } };
    warmer.step (nothing, 2, 1000);
    warmer.step (regions, 0, 1000);

    // A range given the wrong way round reads nothing.
    warmer.setReadable (addressOf (base + 4096), addressOf (base + 1024));
    warmer.step (regions, static_cast<int> (std::size (regions)), 129);

    EXPECT_EQ (buffer, std::vector<unsigned char> (8 * 1024, 7));
}

TEST (VoiceCode, EveryLoopAndLaneRegionLiesInTheOwnCode)
{
    VoiceCode code;
    EXPECT_EQ (code.loop (5, true, 1, false).start, nullptr);

    code.find();
    const auto own = ownCodeRange();

   #if JUCE_LINUX
    ASSERT_LT (own.start, own.end);
    EXPECT_TRUE (addressOf (reinterpret_cast<const void*> (&ownCodeRange)) >= own.start
                 && addressOf (reinterpret_cast<const void*> (&ownCodeRange)) < own.end);
   #endif

    std::vector<std::uintptr_t> starts;

    for (int mode = 1; mode <= 5; ++mode)
        for (const auto filters : { false, true })
            for (int place = 0; place < 3; ++place)
                for (const auto moving : { false, true })
                    starts.push_back (addressOf (reinterpret_cast<const void*> (voiceFor (mode, filters, place, moving))));

    auto i = 0u;

    for (int mode = 1; mode <= 5; ++mode)
        for (const auto filters : { false, true })
            for (int place = 0; place < 3; ++place)
                for (const auto moving : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << "mode " << mode << ", filters " << filters << ", place " << place << ", moving " << moving);
                    const auto region = code.loop (mode, filters, place, moving);
                    const auto start = addressOf (region.start);

                    EXPECT_EQ (start, starts[i++]);
                    EXPECT_GT (region.bytes, 0u);
                    EXPECT_LE (region.bytes, CodeWarmer::voiceBytes);

                    // A loop's region never reaches into another loop.
                    for (const auto other : starts)
                        EXPECT_FALSE (other > start && other < start + region.bytes);

                   #if JUCE_LINUX
                    EXPECT_TRUE (start >= own.start && start < own.end);
                   #endif
                }

    // Modes outside 1 to 5 and places outside 0 to 2 count as the first.
    EXPECT_EQ (code.loop (0, false, 0, true).start, code.loop (1, false, 0, true).start);
    EXPECT_EQ (code.loop (9, true, 7, false).start, code.loop (1, true, 0, false).start);

   #if defined(__GNUC__)
    for (const auto four : { false, true })
        for (const auto moving : { false, true })
            for (const auto& region : code.lanes (four, moving))
            {
                EXPECT_NE (region.start, nullptr);
                EXPECT_GT (region.bytes, 0u);
               #if JUCE_LINUX
                EXPECT_TRUE (addressOf (region.start) >= own.start && addressOf (region.start) < own.end);
               #endif
            }

    // The per-block code is shared by moving and resting ramps; the per-chunk code is not.
    EXPECT_EQ (code.lanes (true, true)[0].start, code.lanes (true, false)[0].start);
    EXPECT_NE (code.lanes (true, true)[VoiceCode::firstChunkCode].start,
               code.lanes (true, false)[VoiceCode::firstChunkCode].start);
    EXPECT_NE (code.lanes (true, true)[0].start, code.lanes (false, true)[0].start);
   #endif
}
} // namespace
