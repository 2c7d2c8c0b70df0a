#include <gtest/gtest.h>

#include <vector>

#include "platform/core/PointerQueue.h"

namespace {

using platform::PointerAction;
using platform::PointerInput;
using platform::PointerQueue;

std::vector<int> Ids(const std::vector<PointerInput>& inputs) {
    std::vector<int> ids;
    for (const PointerInput& input : inputs) {
        ids.push_back(input.pointerId);
    }
    return ids;
}

// Taking into a list used before: the list holds exactly the inputs pushed since the last take, in
// arrival order, and the queue starts empty again. What comes later waits for the next take.
TEST(PointerQueueTake, TakingIntoAUsedListHandsOverOnlyThePendingInputsInOrder) {
    PointerQueue queue;
    std::vector<PointerInput> taken{{PointerAction::Up, {0.0f, 0.0f}, 9}};
    queue.Push({PointerAction::Down, {1.0f, 2.0f}, 1});
    queue.Push({PointerAction::Up, {1.0f, 2.0f}, 2});
    queue.TakeInto(taken);
    EXPECT_EQ(Ids(taken), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.Empty());

    queue.Push({PointerAction::Down, {3.0f, 4.0f}, 3});
    EXPECT_EQ(Ids(taken), (std::vector<int>{1, 2})) << "a push after the take stays in the queue";
    queue.TakeInto(taken);
    EXPECT_EQ(Ids(taken), (std::vector<int>{3}));
    queue.TakeInto(taken);
    EXPECT_TRUE(taken.empty());
}

TEST(PointerQueueTake, ClearDropsEveryPendingInput) {
    PointerQueue queue;
    queue.Push({PointerAction::Down, {1.0f, 2.0f}, 1});
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.Take().empty());
}

}  // namespace
