#include "loader/MTQueue.h"

#include "workspace/ItemInfo.h"

#include <gtest/gtest.h>
#include <thread>

namespace orbisend {
namespace {

using std::chrono::milliseconds;

class MTQueueTest : public ::testing::Test {
protected:
    void ExpectCounts(const CMTQueue& queue, std::size_t length) {
        const CMTQueue::Counts counts = queue.CountsNow();
        EXPECT_EQ(counts.length, length);
        EXPECT_EQ(counts.semaphore, length);
    }

    ItemInfo a, b, c;
    std::atomic<bool> stop{false};
};

TEST_F(MTQueueTest, FirstInFirstOutWithTheCountFollowingTheList) {
    CMTQueue queue;
    ExpectCounts(queue, 0);
    EXPECT_TRUE(queue.Push(&a));
    EXPECT_TRUE(queue.Push(&b));
    EXPECT_TRUE(queue.Push(&c));
    ExpectCounts(queue, 3);
    EXPECT_EQ(queue.Take(milliseconds(0), stop), &a);
    ExpectCounts(queue, 2);
    EXPECT_EQ(queue.Take(milliseconds(0), stop), &b);
    EXPECT_EQ(queue.Take(milliseconds(0), stop), &c);
    ExpectCounts(queue, 0);
    EXPECT_EQ(queue.Take(milliseconds(10), stop), nullptr);
}

TEST_F(MTQueueTest, RemovingAnItemQueuedTwiceTakesTheSemaphoreTwice) {
    CMTQueue queue;
    queue.Push(&a);
    queue.Push(&b);
    queue.Push(&a);
    EXPECT_EQ(queue.Remove(&a), 2u);
    ExpectCounts(queue, 1);
    EXPECT_EQ(queue.Remove(&c), 0u);
    ExpectCounts(queue, 1);
    EXPECT_EQ(queue.Take(milliseconds(0), stop), &b);
    // Nothing left to wake for.
    EXPECT_EQ(queue.Take(milliseconds(10), stop), nullptr);
}

TEST_F(MTQueueTest, AFullQueueDropsTheRequest) {
    CMTQueue queue(2);
    EXPECT_TRUE(queue.Push(&a));
    EXPECT_TRUE(queue.Push(&b));
    EXPECT_FALSE(queue.Push(&c));
    ExpectCounts(queue, 2);
    EXPECT_EQ(queue.Snapshot(), (std::vector<ItemInfo*>{&a, &b}));
}

TEST_F(MTQueueTest, ClearEmptiesListAndSemaphore) {
    CMTQueue queue;
    queue.Push(&a);
    queue.Push(&b);
    EXPECT_TRUE(queue.Clear(milliseconds(100)));
    ExpectCounts(queue, 0);
    EXPECT_EQ(queue.Take(milliseconds(10), stop), nullptr);
}

TEST_F(MTQueueTest, AWaitingTakerWakesForAPushAndForStop) {
    CMTQueue queue;
    ItemInfo* taken = nullptr;
    std::thread taker([&] { taken = queue.Take(milliseconds(5000), stop); });
    std::this_thread::sleep_for(milliseconds(20));
    queue.Push(&a);
    taker.join();
    EXPECT_EQ(taken, &a);

    const auto before = std::chrono::steady_clock::now();
    std::thread stopped([&] { taken = queue.Take(milliseconds(5000), stop); });
    std::this_thread::sleep_for(milliseconds(20));
    stop = true;
    queue.WakeAll();
    stopped.join();
    EXPECT_EQ(taken, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(4000));
}

} // namespace
} // namespace orbisend
