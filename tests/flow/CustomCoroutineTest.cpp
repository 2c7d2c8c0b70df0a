/*
 * Checks the life of a CustomCoroutine handle: starting, replacing, stopping and ending a routine
 * that belongs to a behaviour, and when Finished is raised. Each test binds a handle to one of
 * Owner's routines, starts it, advances frames and compares the owner's log with the lines
 * expected. Finished belongs to runs that end by themselves; a run that is stopped, replaced or
 * cut off with its owner stays silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/CustomCoroutine.h"
#include "support/GameTestEngine.h"

namespace {

using game::CustomCoroutine;
using platform::NextFrame;
using platform::Routine;

class Owner : public platform::Behaviour {
public:
    // Compared as a whole, so a line too many or out of order fails as well as a missing one.
    std::vector<std::string> log;

    // Waits before it logs, so nothing is written by the start itself. Count(2) logs "tick 1" in
    // the first frame and "tick 2" in the second, where it also ends.
    Routine Count(int frames) {
        for (int i = 1; i <= frames; ++i) {
            co_await NextFrame();
            log.push_back("tick " + std::to_string(i));
        }
    }

    // The text is taken by value because it is read again after the wait, when a reference to the
    // caller's string could dangle. The first line is logged before any wait and shows the
    // arguments: ("first", 1.0f, 2, true) gives "first 1 2 yes".
    Routine Remember(std::string text, float value, int times, bool flag) {
        log.push_back(text + " " + std::to_string(static_cast<int>(value)) + " " + std::to_string(times) +
                      (flag ? " yes" : " no"));
        co_await NextFrame();
        log.push_back("after " + text);
    }

    Routine Instant() {
        log.push_back("instant");
        // Makes the function a coroutine though it never waits.
        co_return;
    }
};

class CustomCoroutineTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // Built from world, so it has to be declared after it.
    Owner& owner = world.Create("Owner").AddComponent<Owner>();
};

TEST_F(CustomCoroutineTest, StopOnAnIdleHandleChangesNothingAndRaisesNothing) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    int finished = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] { ++finished; });
    handle.Stop();
    EXPECT_FALSE(handle.IsProcessing());
    EXPECT_EQ(finished, 0);
}

TEST_F(CustomCoroutineTest, ARunThatEndsByItselfBecomesIdleThenRaisesFinished) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    std::vector<bool> processingSeenInFinished;
    // Records the handle's state at the moment of the raise. The single false expected below shows
    // both that the handle was already idle and that Finished came once.
    const platform::EventConnection listening =
        handle.Finished.Subscribe([&] { processingSeenInFinished.push_back(handle.IsProcessing()); });
    handle.Start(2);
    EXPECT_TRUE(handle.IsProcessing());
    world.Frames(1);
    EXPECT_TRUE(handle.IsProcessing());
    world.Frames(1);
    EXPECT_FALSE(handle.IsProcessing());
    EXPECT_EQ(processingSeenInFinished, (std::vector<bool>{false}));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"tick 1", "tick 2"}));
}

TEST_F(CustomCoroutineTest, StartOnARunningHandleBeginsAFreshRunWithTheNewArguments) {
    CustomCoroutine<std::string, float, int, bool> handle(owner, &Owner::Remember, "Remember");
    int finished = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] { ++finished; });
    handle.Start("first", 1.0f, 2, true);
    // No frame lies between the two starts, so the first run has logged its arguments but never
    // gets to "after first".
    handle.Start("second", 3.0f, 4, false);
    world.Frames(3);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"first 1 2 yes", "second 3 4 no", "after second"}));
    EXPECT_EQ(finished, 1);  // the replaced run never announced its end
}

TEST_F(CustomCoroutineTest, StopEndsTheInnerRoutineWithoutFinished) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    int finished = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] { ++finished; });
    handle.Start(5);
    world.Frames(2);
    handle.Stop();
    // Enough frames for the three ticks left of five, had the routine gone on.
    world.Frames(5);
    EXPECT_FALSE(handle.IsProcessing());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"tick 1", "tick 2"}));
    EXPECT_EQ(finished, 0);
}

TEST_F(CustomCoroutineTest, TwoHandlesOnOneOwnerAreIndependent) {
    CustomCoroutine<int> first(owner, &Owner::Count, "Count");
    CustomCoroutine<std::string, float, int, bool> second(owner, &Owner::Remember, "Remember");
    first.Start(3);
    second.Start("x", 0.0f, 0, false);
    // Stopped before a frame has passed, so the first handle leaves no tick in the log, while the
    // second runs to its end.
    first.Stop();
    world.Frames(3);
    EXPECT_FALSE(first.IsProcessing());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"x 0 0 no", "after x"}));
}

TEST_F(CustomCoroutineTest, StartingAgainFromFinishedBeginsAnUndisturbedRun) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    int runs = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] {
        // Restarts the handle from inside its own Finished. Ends one and two start another run and
        // the third does not, which gives three runs of one tick.
        if (++runs < 3) {
            handle.Start(1);
        }
    });
    handle.Start(1);
    world.Frames(5);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(handle.IsProcessing());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"tick 1", "tick 1", "tick 1"}));
}

TEST_F(CustomCoroutineTest, ARoutineThatEndsWithoutWaitingLeavesTheHandleIdle) {
    CustomCoroutine<> handle(owner, &Owner::Instant, "Instant");
    int finished = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] { ++finished; });
    handle.Start();
    // No frame is run here: the routine ends inside Start, and Finished has been raised by the
    // time it returns.
    EXPECT_FALSE(handle.IsProcessing());
    EXPECT_EQ(finished, 1);
}

TEST_F(CustomCoroutineTest, DeactivatingTheOwnerEndsTheRunSilently) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    int finished = 0;
    const platform::EventConnection listening = handle.Finished.Subscribe([&] { ++finished; });
    handle.Start(3);
    // Happens before the first frame, so not even "tick 1" is logged.
    owner.Object().SetActive(false);
    world.Frames(4);
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(finished, 0);
}

TEST_F(CustomCoroutineTest, AnyFormCanBeListenedToThroughTheBase) {
    CustomCoroutine<int> handle(owner, &Owner::Count, "Count");
    game::CustomCoroutineBase& base = handle;
    int finished = 0;
    platform::EventConnection listening = base.SubscribeFinished([&] { ++finished; });
    handle.Start(1);
    world.Frames(1);
    listening.Disconnect();
    // This run ends after the listener has left, so the count stays at 1.
    handle.Start(1);
    world.Frames(1);
    EXPECT_EQ(finished, 1);
}

}  // namespace
