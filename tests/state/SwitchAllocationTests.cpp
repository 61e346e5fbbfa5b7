// A host that automates "a" or "b" runs the whole slot switch on its audio thread, so the switch must not
// allocate. The global allocation functions of this test program count the calls made on the thread that
// is being watched.
#include "StateTestUtils.h"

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

/** Flips one parameter as a host's automation does, counting the allocations it causes. */
int allocationsWhileSetting (juce::RangedAudioParameter& param, float normalised)
{
    allocations = 0;
    watching = true;
    param.setValueNotifyingHost (normalised);
    watching = false;
    return allocations;
}

TEST (SplitTestingAllocation, AutomatedSwitchAllocatesNothing)
{
    OstinelAudioProcessor p;
    setLive (p, distinctRecord (0));
    p.presetParamsB = distinctRecord (1);

    auto& a = *p.apvts.getParameter ("a");
    auto& b = *p.apvts.getParameter ("b");

    // The counter itself must see what it is meant to see.
    allocations = 0;
    watching = true;
    int* volatile probe = new int (3); // volatile: the pair may not be optimised away
    delete probe;
    watching = false;
    ASSERT_EQ (allocations, 1);

    EXPECT_EQ (allocationsWhileSetting (b, 1.0f), 0);
    EXPECT_FALSE (p.isAActive);
    expectLiveEquals (p, distinctRecord (1), "B live");
    EXPECT_EQ (allocationsWhileSetting (a, 0.0f), 0);

    EXPECT_EQ (allocationsWhileSetting (a, 1.0f), 0);
    EXPECT_TRUE (p.isAActive);
    expectLiveEquals (p, distinctRecord (0), "A live");
    EXPECT_EQ (allocationsWhileSetting (b, 0.0f), 0);
}
} // namespace
