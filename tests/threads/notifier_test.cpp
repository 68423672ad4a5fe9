/*
 * Tests the notifier path from producer threads to the main thread. A producer calls
 * TPCNotifierEx::Notify with a result proxy and a handler, and the item goes into a queue kept per
 * producer thread. The notifier thread then posts it to the main-thread queue, and the handler
 * runs when the main loop processes events. The tests check order per producer, nothing lost or
 * doubled under load, turn-taking between queues, display of errors, dropping of undelivered
 * items, and the queue settings. ResultWith builds a proxy with given values, and TDeliveries
 * records the (producer, sequence) pairs read back from them.
 */
#include "ThreadsTesting.h"

#include "threads/Exception.h"
#include "threads/NotificationItemQueue.h"
#include "threads/NotifierThread.h"
#include "threads/PCNotifierEx.h"
#include "threads/PCParam.h"
#include "threads/PCResultProxy.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>

namespace vistrel {
namespace {

using test::WaitUntil;

using NotifierTest = test::ThreadsTest;

// The values become the params that a handler reads with Param(i).
std::shared_ptr<TPCResultProxy> ResultWith(const TPCValues& Values) {
    auto result = std::make_shared<TPCResultProxy>();
    result->SetParams(Values);
    return result;
}

// Records the (producer, sequence) pairs delivered, and on which thread.
struct TDeliveries {
    std::vector<std::pair<int, int>> Items;
    bool AllOnMainThread = true;
    std::thread::id MainThread = std::this_thread::get_id();

    // The handler captures this, so the TDeliveries must outlive every delivery.
    TPCThreadNotifyEvent Handler() {
        return [this](TPCObject*, const std::shared_ptr<IPCNotifyParams>& Params) {
            // Once a call comes on another thread, the flag stays false.
            AllOnMainThread = AllOnMainThread && std::this_thread::get_id() == MainThread;
            Items.emplace_back(Params->Param(0).AsInteger(), Params->Param(1).AsInteger());
        };
    }
};

TEST_F(NotifierTest, NotificationsOfOneProducerArriveOnTheMainThreadInOrder) {
    TPCNotifierEx notifier;
    TPCObject sender;
    TDeliveries deliveries;
    std::vector<TPCObject*> senders;
    auto handler = deliveries.Handler();
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i) {
            notifier.Notify(&sender, ResultWith({std::int32_t{0}, std::int32_t{i}}),
                            [&, handler](TPCObject* Sender, const std::shared_ptr<IPCNotifyParams>& Params) {
                                senders.push_back(Sender);
                                handler(Sender, Params);
                            });
        }
    });
    producer.join();
    // RunUntil processes main-loop events until the condition holds.
    ASSERT_TRUE(RunUntil([&] { return deliveries.Items.size() == 3; }));
    EXPECT_EQ(deliveries.Items, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_TRUE(deliveries.AllOnMainThread);
    EXPECT_EQ(senders, (std::vector<TPCObject*>{&sender, &sender, &sender}));
    // A single producer thread gives a single queue.
    EXPECT_EQ(notifier.QueueCount(), 1);
}

TEST_F(NotifierTest, ManyProducersLoseNothingAndDoubleNothing) {
    constexpr int producers = 4;
    // Four producers of 2500 each give 10000 items to check.
    constexpr int perProducer = 2500;
    TPCNotifierEx notifier;
    TPCObject sender;
    TDeliveries deliveries;
    std::vector<std::thread> threads;
    // The producers stay alive until everything is delivered, so each keeps a queue of its own.
    std::atomic<bool> release{false};
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                notifier.Notify(&sender, ResultWith({std::int32_t{p}, std::int32_t{i}}),
                                deliveries.Handler());
            }
            WaitUntil([&] { return release.load(); });
        });
    }
    const bool delivered = RunUntil([&] { return deliveries.Items.size() >= producers * perProducer; });
    // Checked before release, while all four producers are still alive with their queues.
    EXPECT_EQ(notifier.QueueCount(), producers);
    release = true;
    ASSERT_TRUE(delivered);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Runs anything still posted, so the exact count below would catch a doubled item.
    loop.ProcessEvents(0);
    ASSERT_EQ(deliveries.Items.size(), static_cast<std::size_t>(producers * perProducer));
    std::map<int, int> next;
    for (const auto& [producer, sequence] : deliveries.Items) {
        // next[producer] starts at 0, so each producer's sequences must arrive as 0, 1, 2 and so
        // on, with no gaps.
        ASSERT_EQ(sequence, next[producer]) << "producer " << producer;
        ++next[producer];
    }
    EXPECT_TRUE(deliveries.AllOnMainThread);
}

// A main-thread queue whose first Post blocks until the test opens it: meanwhile the test fills
// several producer queues, and then sees in which order the notifier serves them.
class TGatedQueue : public IMainThreadQueue {
public:
    explicit TGatedQueue(TMainThreadLoop& Loop) : loop_(Loop) {}

    // Every Post blocks until Open; blocked_ tells the test that the notifier thread is held here.
    void Post(std::function<void()> Call) override {
        {
            std::unique_lock lock(mutex_);
            blocked_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        loop_.Post(std::move(Call));
    }
    TMainThreadEvents ProcessEvents(std::int64_t Milliseconds) override {
        return loop_.ProcessEvents(Milliseconds);
    }
    void Wake() override { loop_.Wake(); }
    std::uint64_t HandledCount() const override { return loop_.HandledCount(); }

    void WaitUntilBlocked() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return blocked_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    TMainThreadLoop& loop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blocked_ = false;
    bool open_ = false;
};

TEST(NotifierFairnessTest, QueuesAreServedInTurn) {
    TMainThreadLoop loop;
    TGatedQueue gated(loop);
    // The library runs on the gated queue instead of the fixture's loop, so this is a plain TEST.
    StartThreadsModule(gated);
    {
        TDeliveries deliveries;
        TPCObject sender;
        auto handler = deliveries.Handler();
        TNotificationItemQueue first(10);
        TNotificationItemQueue second(10);
        TNotificationItemQueue third(10);
        auto push = [&](TNotificationItemQueue& queue, int producer, int sequence) {
            auto result = ResultWith({std::int32_t{producer}, std::int32_t{sequence}});
            result->SetNotifyEvent(handler);
            TNotificationItem item;
            item.Sender = &sender;
            item.Proxy = result;
            item.Producer = queue.Token();
            // Pushed straight to the notifier thread, with the queue's token as producer.
            NotifierThread().PushItem(&queue, item);
        };
        // The first item holds the notifier thread in Post while the rest are queued.
        push(first, 1, 0);
        // Once blocked, the notifier has taken item (1,0), and the rest wait in their queues.
        gated.WaitUntilBlocked();
        for (int i = 1; i <= 3; ++i) {
            push(first, 1, i);
        }
        for (int i = 0; i < 2; ++i) {
            push(second, 2, i);
        }
        push(third, 3, 0);
        gated.Open();
        ASSERT_TRUE(loop.RunUntil([&] { return deliveries.Items.size() == 7; }, test::kWaitBound));
        // After (1,0) the turn passes to the second and third queues and then back to the first,
        // one item each time, until only the first queue has items left.
        EXPECT_EQ(deliveries.Items,
                  (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {1, 2}, {1, 3}}));
    }
    // Stopped here because no fixture started the library.
    StopThreadsModule();
}

TEST_F(NotifierTest, ErrorsOfHandlersAndPostedErrorsAreShownAndDeliveryGoesOn) {
    TPCNotifierEx notifier;
    TPCObject sender;
    std::vector<int> delivered;
    auto raising = [&](TPCObject*, const std::shared_ptr<IPCNotifyParams>& Params) {
        delivered.push_back(Params->Param(0).AsInteger());
        // The handler records its value before throwing, so the next notification still has to be
        // delivered.
        throw Exception("Handler failed");
    };
    auto plain = [&](TPCObject*, const std::shared_ptr<IPCNotifyParams>& Params) {
        delivered.push_back(Params->Param(0).AsInteger());
    };
    std::thread producer([&] {
        notifier.Notify(&sender, ResultWith({std::int32_t{1}}), raising);
        // Posted once the catch block is left, as the library's pools do.
        std::exception_ptr error;
        try {
            throw Exception("Download failed");
        } catch (...) {
            error = std::current_exception();
        }
        // Sends the captured error to the main thread to be shown there.
        PostException(std::move(error));
        notifier.Notify(&sender, ResultWith({std::int32_t{2}}), plain);
    });
    producer.join();
    ASSERT_TRUE(RunUntil([&] { return delivered.size() == 2 && Shown().size() == 2; }));
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
    std::vector<std::string> shown = Shown();
    // Sorted because the test does not rely on which error is shown first.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Download failed", "Handler failed"}));
    EXPECT_TRUE(ShownOnMainThread());
}

TEST_F(NotifierTest, UndeliveredNotificationsAreDroppedWithTheirNotifierOrTheLibrary) {
    for (bool stopLibrary : {false, true}) {
        SCOPED_TRACE(stopLibrary ? "library stopped" : "notifier destroyed");
        auto notifier = std::make_unique<TPCNotifierEx>();
        TPCObject sender;
        bool ran = false;
        std::weak_ptr<TPCResultProxy> watched;
        std::thread producer([&] {
            auto result = ResultWith({true});
            watched = result;
            notifier->Notify(&sender, result,
                             [&](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) { ran = true; });
        });
        producer.join();
        // Wait until the notification is posted to the main thread, without handling it.
        ASSERT_TRUE(WaitUntil([&] { return loop.PendingCount() == 1; }));
        if (stopLibrary) {
            StopThreadsModule();
            // Stopping the library frees the proxy at once, before the notifier is destroyed.
            EXPECT_TRUE(watched.expired());
            notifier.reset();
        } else {
            notifier.reset();
        }
        // Processing events afterwards must run no handler.
        loop.ProcessEvents(0);
        EXPECT_FALSE(ran);
        EXPECT_TRUE(watched.expired());
    }
}

TEST_F(NotifierTest, DestroyingAQueueDiscardsItsItemsAndUnregistersIt) {
    const int before = NotifierThread().QueueCount();
    std::weak_ptr<TPCResultProxy> watched;
    {
        // Constructing a queue registers it with the notifier thread; leaving the block
        // unregisters it and frees its items.
        TNotificationItemQueue queue(10);
        EXPECT_EQ(NotifierThread().QueueCount(), before + 1);
        auto result = ResultWith({});
        watched = result;
        TNotificationItem item;
        item.Proxy = result;
        queue.PushItem(item);
        EXPECT_EQ(queue.Count(), 1);
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(NotifierThread().QueueCount(), before);
}

TEST_F(NotifierTest, QueueSettingsAreStoredOnly) {
    TPCNotifierEx notifier;
    // Defaults are a depth of 10 and qsDispose.
    EXPECT_EQ(notifier.QueueDepth(), 10);
    EXPECT_EQ(notifier.QueueStrategy(), TPCNotifyQueueStrategy::qsDispose);
    struct Case {
        TPCNotifyQueueStrategy Set;
        TPCNotifyQueueStrategy Read;
    };
    // Setting qsDefault reads back as qsDispose.
    for (const Case& test : {Case{TPCNotifyQueueStrategy::qsWait, TPCNotifyQueueStrategy::qsWait},
                             Case{TPCNotifyQueueStrategy::qsDefault, TPCNotifyQueueStrategy::qsDispose},
                             Case{TPCNotifyQueueStrategy::qsDispose, TPCNotifyQueueStrategy::qsDispose}}) {
        notifier.SetQueueStrategy(test.Set);
        EXPECT_EQ(notifier.QueueStrategy(), test.Read);
    }
    // Depth is held between 1 and 500: 0 reads as 1, and 501 reads as 500.
    for (auto [set, read] : {std::pair<int, int>{0, 1}, {1, 1}, {250, 250}, {500, 500}, {501, 500}}) {
        notifier.SetQueueDepth(static_cast<std::uint16_t>(set));
        EXPECT_EQ(notifier.QueueDepth(), read) << set;
    }
}

} // namespace
} // namespace vistrel
