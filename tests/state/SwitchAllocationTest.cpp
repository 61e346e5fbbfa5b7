// A host automates "a" or "b" on its audio thread, and the blocks after it play the chosen slot before
// the message thread tells the host: none of that may allocate. The global allocation functions
// of this test program count the calls made on the thread that is being watched.
#include "StateTestHelpers.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool watching = false;
thread_local int allocations = 0;

void* countedAlloc (std::size_t size)
{
    if (watching)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

// These pair malloc with free; the compiler cannot see that operator new is ours.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new (std::size_t size)
{
    if (auto* p = countedAlloc (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = countedAlloc (size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Counts the allocations fn makes on this thread. */
template <typename Fn>
int allocationsDuring (Fn&& fn)
{
    allocations = 0;
    watching = true;
    fn();
    watching = false;
    return allocations;
}

TEST (SplitTestingAllocation, AutomatedSwitchAllocatesNothing)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord (0));
    setWaitingB (p, distinctRecord (1));

    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // The counter itself must see what it is meant to see.
    ASSERT_EQ (allocationsDuring ([] { int* volatile probe = new int (3); delete probe; }), 1);

    for (const auto* id : { "b", "a" })
    {
        SCOPED_TRACE (id);
        auto& param = *p.apvts.getParameter (id);

        EXPECT_EQ (allocationsDuring ([&param] { param.setValueNotifyingHost (1.0f); }), 0);
        EXPECT_EQ (allocationsDuring ([&] { buffer.clear(); p.processBlock (buffer, midi); }), 0);
        EXPECT_FLOAT_EQ (p.liveParams.feedback, distinctRecord (*id == 'b' ? 1 : 0).feedback);

        p.tellChanges();
        EXPECT_EQ (p.isAActive.load(), *id == 'a');
        expectLiveEquals (p, distinctRecord (*id == 'b' ? 1 : 0), "live");
    }

    p.setPlayHead (nullptr);
}
} // namespace
