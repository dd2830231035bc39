// The page's queue of pictures on their way to the GUI thread: first in,
// first out across its wrap and its growth, and what a popped slot held goes
// at once.

#include "RingQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

namespace ring_queue_test {

TEST(RingQueue, KeepsItsOrderThroughWrapsAndGrowthAsADequeDoes)
{
    // Pushes and pops at random against a deque: the queue grows while its
    // front sits mid-ring, the case a resize gets wrong.
    RingQueue<std::unique_ptr<int>> ring;
    std::deque<int> model;
    std::mt19937 random(7);
    int next = 0;
    for (int round = 0; round < 20000; ++round) {
        const bool push = model.empty() || random() % 100 < (round < 10000 ? 60 : 40);
        if (push) {
            ring.push_back(std::make_unique<int>(next));
            model.push_back(next++);
        } else {
            ASSERT_EQ(*ring.front(), model.front()) << "round " << round;
            ring.pop_front();
            model.pop_front();
        }
        ASSERT_EQ(ring.size(), model.size());
        if (!model.empty()) {
            const size_t i = random() % model.size();
            ASSERT_EQ(*ring[i], model[i]) << "round " << round << ", index " << i;
        }
    }
    EXPECT_GT(next, 1000);
}

TEST(RingQueue, APoppedSlotLetsGoOfWhatItHeld)
{
    RingQueue<std::shared_ptr<int>> ring;
    ring.reserve(4);
    auto held = std::make_shared<int>(1);
    ring.push_back(std::shared_ptr<int>(held));
    ring.push_back(std::make_shared<int>(2));
    EXPECT_EQ(held.use_count(), 2);
    std::shared_ptr<int> taken = ring.front();  // a copy: the slot still holds it
    taken.reset();
    ring.pop_front();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(*ring.front(), 2);
}

} // namespace ring_queue_test
