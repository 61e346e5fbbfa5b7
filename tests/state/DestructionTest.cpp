// Some wrappers delete the processor on a host's thread. Its destruction waits for nothing the message
// thread would have to do: an offline renderer may never run the message loop, and a host's message thread
// may be the one waiting for the destroying thread. A plain processor with a parameter tree, destroyed the
// same way, shows what any plug-in gets away with.
#include "PlainProcessor.h"
#include "StateTestHelpers.h"

#include <future>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Destroys the processor on a thread of its own while the message thread waits for that thread without
    running its loop, as a host joining its worker does. False if the destruction had not ended within ten
    seconds; the message loop then runs so that a destruction waiting for it can end. */
template <typename Processor>
bool destroyedWhileTheMessageThreadWaits (std::unique_ptr<Processor> processor)
{
    std::promise<void> ended;
    auto hasEnded = ended.get_future();
    std::thread destroyer ([&processor, &ended]
    {
        processor.reset();
        ended.set_value();
    });

    const auto inTime = hasEnded.wait_for (std::chrono::seconds (10)) == std::future_status::ready;

    while (hasEnded.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    destroyer.join();
    return inTime;
}

TEST (Destruction, OffTheMessageThreadWhileItWaitsWithoutRunningItsLoop)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());

    EXPECT_TRUE (destroyedWhileTheMessageThreadWaits (std::make_unique<PlainProcessor>()));

    // Fresh, and with a switch and a restore left to tell, playing or not.
    for (const bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "prepared" : "never prepared");
        EXPECT_TRUE (destroyedWhileTheMessageThreadWaits (std::make_unique<OstinelAudioProcessor>()));

        auto p = std::make_unique<OstinelAudioProcessor>();
        TestPlayHead playHead;
        if (prepared)
        {
            p->setPlayHead (&playHead);
            p->prepareToPlay (48000.0, 64);
        }

        std::thread ([&p]
        {
            hostWrite (*p, "b", 1.0f);
            restoreState (*p, saveState (*p));
            hostWrite (*p, "a", 1.0f);
        }).join();

        EXPECT_TRUE (destroyedWhileTheMessageThreadWaits (std::move (p)));
    }
}
} // namespace
