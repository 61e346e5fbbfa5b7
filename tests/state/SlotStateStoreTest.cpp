// The slot state is read and replaced from any thread without a lock: every read is one whole state, and a
// state published on top of an older one than the current is refused.
#include "state/SlotStateStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
/** A state whose every field tells the same number, so a read mixing two states shows. */
SlotState stateNumbered (std::uint32_t n)
{
    SlotState s;
    s.epoch = n;
    s.liveSlot = (int) (n % 2);
    s.switching = n % 3 == 0;
    s.live.fill ((float) n);
    s.waiting.fill ((float) n + 0.5f);
    return s;
}

bool isWhole (const SlotState& s)
{
    if (s.liveSlot != (int) (s.epoch % 2) || s.switching != (s.epoch % 3 == 0))
        return false;

    for (size_t i = 0; i < s.live.size(); ++i)
        if (s.live[i] != (float) s.epoch || s.waiting[i] != (float) s.epoch + 0.5f)
            return false;

    return true;
}

TEST (SlotStateStore, APublishOnTopOfAnOlderStateIsRefused)
{
    SlotStateStore store;
    std::uint64_t first = 0;
    const auto initial = store.read (first);
    EXPECT_EQ (initial.liveSlot, SlotState::slotA);
    EXPECT_FALSE (initial.switching);

    ASSERT_TRUE (store.publish (stateNumbered (1), first));
    std::uint64_t second = 0;
    EXPECT_EQ (store.read (second).epoch, 1u);

    // Made from the first state, which is no longer current.
    EXPECT_FALSE (store.publish (stateNumbered (2), first));
    EXPECT_TRUE (store.publish (stateNumbered (3), second));

    store.replace (stateNumbered (4));
    std::uint64_t token = 0;
    EXPECT_TRUE (isWhole (store.read (token)));
    EXPECT_EQ (store.read (token).epoch, 4u);
}

TEST (SlotStateStore, ReadersNeverSeeHalfAStateWhileWritersRace)
{
    SlotStateStore store;
    store.replace (stateNumbered (6));

    std::atomic<bool> done { false };
    std::atomic<std::uint32_t> number { 6 };

    const auto writer = [&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            std::uint64_t token = 0;
            SlotState current;
            if (! store.tryRead (current, token))
                continue;

            store.publish (stateNumbered (++number), token); // refused when another writer came first

            if (i % 1000 == 0)
                store.replace (stateNumbered (++number));
        }
    };

    std::vector<std::thread> writers;
    for (int i = 0; i < 3; ++i)
        writers.emplace_back (writer);

    int reads = 0, broken = 0;
    std::thread reader ([&]
    {
        while (! done)
        {
            std::uint64_t token = 0;
            SlotState s;
            if (store.tryRead (s, token))
            {
                ++reads;
                broken += isWhole (s) ? 0 : 1;
            }
        }
    });

    for (auto& w : writers)
        w.join();
    done = true;
    reader.join();

    EXPECT_EQ (broken, 0);
    EXPECT_GT (reads, 0);
    std::uint64_t token = 0;
    EXPECT_TRUE (isWhole (store.read (token)));
}
} // namespace
