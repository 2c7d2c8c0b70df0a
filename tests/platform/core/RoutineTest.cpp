/*
 * Runs routines on behaviours inside a test engine, frame by frame, and checks the frame and the
 * order in which they resume. A host turns each step into an entry such as "r:1@2", the step and
 * the frame it ran in, and most tests compare the resulting list with the one expected. The
 * fixture owns that list and lends it to each host, so it has to be attached before a host writes
 * anything. Frame numbers start at 0, the count before any frame has run, so what a routine does
 * on being started outside the loop carries "@0" until frames are run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace {

using platform::NextFrame;
using platform::NextPhysicsStep;
using platform::RealSeconds;
using platform::Routine;
using platform::RoutineHandle;
using platform::Seconds;
using testing_support::TestEngine;

// A host whose routines write what they do, with the frame they did it in, to a shared log.
class Host : public platform::Behaviour {
public:
    // Borrowed, not owned. Note dereferences it without a check, and OnFrame calls Note, so it
    // must be set before the first frame runs.
    std::vector<std::string>* log = nullptr;

    void Note(const std::string& what) {
        log->push_back(what + "@" + std::to_string(GetTime().FrameCount()));
    }

    void OnFrame() override { Note("frame"); }

    // The name is taken by value because the coroutine outlives the call: a reference to the
    // temporary string made from "r" would dangle after the first wait. With frames = 2 the
    // entries are "r:begin", "r:1" and "r:2", one frame apart.
    Routine Waits(std::string name, int frames) {
        Note(name + ":begin");
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
            Note(name + ":" + std::to_string(i + 1));
        }
    }

    Routine WaitScaled(double seconds) {
        co_await Seconds(seconds);
        Note("scaled");
    }

    Routine WaitReal(double seconds) {
        co_await RealSeconds(seconds);
        Note("real");
    }

    // Counts instead of writing to the log, since several physics steps can fall into one frame
    // and would share its number.
    Routine StepWaiter(int steps) {
        for (int i = 0; i < steps; ++i) {
            co_await NextPhysicsStep();
            ++stepsSeen;
        }
    }

    // Awaiting another routine runs it in place: "inner:begin" follows "outer:begin" in the same
    // step, and this body goes on only after the inner one has finished.
    Routine Outer() {
        Note("outer:begin");
        co_await Waits("inner", 2);
        Note("outer:end");
    }

    // Has no end of its own, so a test that sees it stop writing knows that something else ended
    // the run.
    Routine Forever(std::string name) {
        for (;;) {
            co_await NextFrame();
            Note(name);
        }
    }

    int stepsSeen = 0;
};

class RoutineTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // outlives the engine, whose unload still writes to it
    TestEngine world;

    // The log is attached only after AddComponent returns, so a host must not write while it is
    // being added.
    Host& MakeHost(const std::string& name = "Host") {
        Host& host = world.Create(name).AddComponent<Host>();
        host.log = &log;
        return host;
    }

    // Entries about one routine, without the every-frame notes.
    std::vector<std::string> Without(const std::string& prefix) const {
        std::vector<std::string> kept;
        for (const std::string& entry : log) {
            // Matches by prefix, so "frame" removes "frame@1" and "frame@2", and would also remove
            // a routine whose name starts that way.
            if (!entry.starts_with(prefix)) {
                kept.push_back(entry);
            }
        }
        return kept;
    }
};

// No frame is run here, so the single entry can only come from StartRoutine itself, which carries
// the body up to its first co_await before it returns.
TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
    Host& host = MakeHost();
    host.StartRoutine(host.Waits("r", 1));
    EXPECT_EQ(log, (std::vector<std::string>{"r:begin@0"}));
}

TEST_F(RoutineTest, NextFrameResumesInTheNextFrameAfterTheEveryFrameCalls) {
    Host& host = MakeHost();
    // One frame goes by first, so the routine begins in frame 1 and its two waits end in frames 2
    // and 3, each time behind that frame's "frame" entry.
    world.Frames(1);
    host.StartRoutine(host.Waits("r", 2));
    world.Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"frame@1", "r:begin@1", "frame@2", "r:1@2", "frame@3", "r:2@3"}));
}

// Routines resume after the every-frame calls, so one started inside such a call could be picked
// up later in the same frame. The wait has to last until frame 2 all the same.
TEST_F(RoutineTest, ARoutineStartedInsideAnEveryFrameCallStillWaitsAWholeFrame) {
    struct Starter : Host {
        // Replaces the logging OnFrame, so the log holds the routine's entries alone and can be
        // compared whole.
        void OnFrame() override {
            if (GetTime().FrameCount() == 1) {
                StartRoutine(Waits("r", 1));
            }
        }
    };
    Starter& starter = world.Create("Starter").AddComponent<Starter>();
    starter.log = &log;
    world.Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"r:begin@1", "r:1@2"}));
}

struct TimedCase {
    const char* name;
    float timeScale;
    double seconds;
    int scaledFrame;  // the frame in which Seconds(seconds) resumes at 1/60 s frames
    int realFrame;    // the frame in which RealSeconds(seconds) resumes
};

class TimedWaitTest : public RoutineTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedWaitTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    const TimedCase& c = GetParam();
    Host& host = MakeHost();
    world.engine->GetTime().SetTimeScale(c.timeScale);
    host.StartRoutine(host.WaitScaled(c.seconds));
    host.StartRoutine(host.WaitReal(c.seconds));
    // The sum of both frames is enough for whichever wait is longer, with two to spare: 60 + 60 +
    // 2 = 122 for normal time.
    world.Frames(c.scaledFrame + c.realFrame + 2);
    const std::vector<std::string> resumed = Without("frame");
    // Each wait writes once and the entry carries its frame, so resuming a frame early or late
    // leaves the searched text missing.
    EXPECT_NE(std::find(resumed.begin(), resumed.end(), "scaled@" + std::to_string(c.scaledFrame)), resumed.end());
    EXPECT_NE(std::find(resumed.begin(), resumed.end(), "real@" + std::to_string(c.realFrame)), resumed.end());
}

INSTANTIATE_TEST_SUITE_P(Scales, TimedWaitTest,
                         ::testing::Values(TimedCase{"NormalTime", 1.0f, 1.0, 60, 60},
                                           TimedCase{"SlowMotion", 0.2f, 1.0, 300, 60},
                                           TimedCase{"HalfTimeShortWait", 0.5f, 0.1, 12, 6},
                                           TimedCase{"NoWait", 1.0f, 0.0, 1, 1}),
                         testing_support::CaseName());

TEST_F(RoutineTest, NextPhysicsStepResumesAfterEveryStepOfTheFrame) {
    Host& host = MakeHost();
    world.engine->GetTime().SetFixedDeltaTime(0.005f);
    // Far more steps than the test runs, so the routine is still waiting at the end and the count
    // is limited by the physics alone.
    host.StartRoutine(host.StepWaiter(1000));
    const std::uint64_t before = world.engine->PhysicsStepCount();
    // A frame of 0.02 s holds four fixed steps of 0.005 s, and the routine must resume once after
    // each of them, not once a frame.
    world.Frames(1, 0.02);
    EXPECT_EQ(world.engine->PhysicsStepCount() - before, 4u);
    EXPECT_EQ(host.stepsSeen, 4);
    world.Frames(1, 0.02);
    EXPECT_EQ(host.stepsSeen, 8);
}

TEST_F(RoutineTest, StoppingARunEndsItsNestedRoutine) {
    Host& host = MakeHost();
    const RoutineHandle run = host.StartRoutine(host.Outer());
    world.Frames(1);
    // Only the outer run's handle is known here. The inner routine still has a wait open, and
    // without the stop "inner:2@2" and "outer:end@2" would follow.
    host.StopRoutine(run);
    world.Frames(3);
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"outer:begin@0", "inner:begin@0", "inner:1@1"}));
    EXPECT_FALSE(world.engine->Routines().IsRunning(run));
}

TEST_F(RoutineTest, ANestedRoutineHandsBackToItsCallerWhenItEnds) {
    Host& host = MakeHost();
    host.StartRoutine(host.Outer());
    // The inner routine's last step and the outer one's end share frame 2: handing back costs no
    // extra frame.
    world.Frames(3);
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"outer:begin@0", "inner:begin@0", "inner:1@1",
                                                          "inner:2@2", "outer:end@2"}));
}

TEST_F(RoutineTest, DeactivatingTheHostEndsItsRoutinesButDisablingTheBehaviourDoesNot) {
    Host& disabled = MakeHost("Disabled");
    Host& deactivated = MakeHost("Deactivated");
    disabled.StartRoutine(disabled.Forever("d"));
    deactivated.StartRoutine(deactivated.Forever("a"));
    disabled.SetEnabled(false);
    deactivated.Object().SetActive(false);
    world.Frames(2);
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"d@1", "d@2"}));
    // Activating the object again does not bring its ended run back, so the newest entry still
    // comes from the host that was only disabled.
    deactivated.Object().SetActive(true);
    world.Frames(1);
    EXPECT_EQ(Without("frame").back(), "d@3");
}

TEST_F(RoutineTest, DeactivatingAParentEndsTheRoutinesOfItsChildren) {
    platform::SceneObject& parent = world.Create("Parent");
    Host& child = world.Create("Child", &parent).AddComponent<Host>();
    child.log = &log;
    child.StartRoutine(child.Forever("c"));
    parent.SetActive(false);
    world.Frames(2);
    // The whole log is checked, unfiltered: the child under an inactive parent gets no every-frame
    // calls either.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCannotStartOnAnInactiveObject) {
    Host& host = MakeHost();
    host.Object().SetActive(false);
    // The refusal shows twice: the handle is empty, and one error goes to the engine's own log,
    // which is separate from the list the hosts write to.
    const RoutineHandle run = host.StartRoutine(host.Forever("x"));
    EXPECT_TRUE(run.IsEmpty());
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), 1u);
}

// Routines that stop, restart and start runs from inside their own steps.
class Juggler : public Host {
public:
    // Filled from StartRoutine's result, which arrives only after the new run has reached its
    // first wait. A routine may therefore read its own handle only after that wait.
    RoutineHandle self;
    RoutineHandle other;

    Routine StopsItself() {
        co_await NextFrame();
        Note("before-stop");
        StopRoutine(self);
        Note("after-stop");  // the step goes on to its next wait, then the run is gone
        co_await NextFrame();
        Note("never");
    }

    // Generations 1 and 2 stop themselves after one frame, so their tails are never written.
    // Generation 3 skips the restart, waits again in frame 3 and writes "tail3" in frame 4.
    Routine RestartsItself(int generation) {
        Note("gen" + std::to_string(generation));
        co_await NextFrame();
        if (generation < 3) {
            StopRoutine(self);
            // The new run writes its "gen" entry inside this call, before self is assigned. It
            // reads self only in the next frame, when the handle is already its own.
            self = StartRoutine(RestartsItself(generation + 1));
        }
        co_await NextFrame();
        Note("tail" + std::to_string(generation));
    }

    Routine StopsTheOther() {
        co_await NextFrame();
        StopRoutine(other);
        other = StartRoutine(Waits("replacement", 1));
    }
};

TEST_F(RoutineTest, ARoutineMayStopItself) {
    Juggler& juggler = world.Create("J").AddComponent<Juggler>();
    juggler.log = &log;
    juggler.self = juggler.StartRoutine(juggler.StopsItself());
    world.Frames(3);
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"before-stop@1", "after-stop@1"}));
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayRestartItselfWithoutCorruptingTheNewRun) {
    Juggler& juggler = world.Create("J").AddComponent<Juggler>();
    juggler.log = &log;
    juggler.self = juggler.StartRoutine(juggler.RestartsItself(1));
    world.Frames(6);
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"gen1@0", "gen2@1", "gen3@2", "tail3@4"}));
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopAndReplaceAnotherRun) {
    Juggler& juggler = world.Create("J").AddComponent<Juggler>();
    juggler.log = &log;
    // Started before the routine that stops it, so it has had its turn in frame 1 by the time it
    // is replaced.
    juggler.other = juggler.StartRoutine(juggler.Forever("old"));
    juggler.StartRoutine(juggler.StopsTheOther());
    world.Frames(3);
    // Both were due in frame 1; "old" resumed first, then was replaced.
    EXPECT_EQ(Without("frame"), (std::vector<std::string>{"old@1", "replacement:begin@1", "replacement:1@2"}));
}

TEST_F(RoutineTest, AStaleHandleIsHarmlessAfterItsSlotIsReused) {
    Host& host = MakeHost();
    const RoutineHandle first = host.StartRoutine(host.Waits("a", 1));
    // "a" ends in frame 1, so its handle is out of date before "b" starts. Stopping through it
    // must not touch "b", which then resumes in frame 3.
    world.Frames(2);
    const RoutineHandle second = host.StartRoutine(host.Forever("b"));
    host.StopRoutine(first);
    world.Frames(1);
    EXPECT_TRUE(world.engine->Routines().IsRunning(second));
    EXPECT_EQ(Without("frame").back(), "b@3");
}

}  // namespace
