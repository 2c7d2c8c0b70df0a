/*
 * Checks the order in which the engine calls behaviours, routines and services within a frame, and
 * how enabling, activating, reparenting and unloading change those calls. Recorder components and
 * a PhaseService write into one shared log, so a test drives a few frames and compares the whole
 * sequence. Adding a recorder to an active object already logs its creation and enabling, so tests
 * that look only at later calls clear the log first. The remaining tests read time, physics step
 * counts, key presses and component searches directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/engine/EngineService.h"
#include "platform/core/Routine.h"
#include "support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// Default target of a Recorder built without a list, so that its log pointer still leads to a real
// vector.
std::vector<std::string> g_unused;

// Writes every lifecycle moment and every per-frame call, with its object's name.
class Recorder : public platform::Behaviour {
public:
    explicit Recorder(std::vector<std::string>* target = &g_unused) : log(target) {}

    std::vector<std::string>* log;
    bool recordSteps = false;  // most tests leave the 50 Hz physics steps out of their log

    void OnCreate() override { Note("create"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override {
        if (recordSteps) {
            Note("step");
        }
    }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnDestroyed() override { Note("destroyed"); }

    // Waits before it notes, so starting the routine logs nothing; each resumption writes one line
    // and waits again. The loop has no end of its own.
    platform::Routine WaitFrames() {
        for (;;) {
            co_await platform::NextFrame();
            Note("routine");
        }
    }
    // The same loop tied to physics steps, so it can resume several times in one frame.
    platform::Routine WaitSteps() {
        for (;;) {
            co_await platform::NextPhysicsStep();
            Note("step routine");
        }
    }

    // Takes the name from the owning object at the time of the call, so it works only once the
    // component is attached.
    void Note(const std::string& what) { log->push_back(Object().Name() + " " + what); }
};

// Writes to the same log as the recorders, which makes the order between services and behaviours
// visible. It keeps a reference, so the log must outlive the engine that owns the service.
class PhaseService : public platform::EngineService {
public:
    explicit PhaseService(std::vector<std::string>& log) : _log(log) {}
    void PhysicsStep(float) override { _log.push_back("service physics"); }
    void PointerPhase() override { _log.push_back("service pointer"); }
    void AnimationPhase() override { _log.push_back("service animation"); }
    void FrameEnded() override { _log.push_back("service end"); }

private:
    std::vector<std::string>& _log;
};

class FrameTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // outlives the engine, whose unload still writes to it
    TestEngine world;

    // On an active object, the log already holds the "create" and "enabled" lines when this
    // returns.
    Recorder& Add(const std::string& name, platform::SceneObject* parent = nullptr) {
        platform::SceneObject& object = world.Create(name, parent);
        return object.AddComponent<Recorder>(&log);
    }
};

TEST_F(FrameTest, AFrameRunsItsPhasesInTheFixedOrder) {
    world.engine->AddService<PhaseService>(log);
    world.engine->GetTime().SetFixedDeltaTime(0.01f);
    Recorder& recorder = Add("R");
    recorder.recordSteps = true;
    recorder.StartRoutine(recorder.WaitFrames());
    recorder.StartRoutine(recorder.WaitSteps());
    log.clear();
    // A frame of 0.02 s with a fixed step of 0.01 s holds exactly two physics steps.
    world.Frames(1, 0.02);
    // Start comes before the first step. Each step then runs the behaviours, the services and the
    // routines waiting for a step, in that order, before the next step begins. Routines waiting
    // for a frame resume after the frame pass and before animation.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "R start",
                       "R step", "service physics", "R step routine",
                       "R step", "service physics", "R step routine",
                       "service pointer", "R frame",
                       "R routine",
                       "service animation",
                       "R late", "service end"}));
}

TEST_F(FrameTest, ComponentsAddedAtRunTimeAreCreatedAndEnabledAtOnceAndStartBeforeTheirFirstFrame) {
    Add("A");
    EXPECT_EQ(log, (std::vector<std::string>{"A create", "A enabled"}));
    world.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A create", "A enabled", "A start", "A frame", "A late"}));
}

TEST_F(FrameTest, ABehaviourAddedDuringAFrameStartsBeforeTheNextEveryFramePass) {
    struct Spawner : Recorder {
        using Recorder::Recorder;
        // Replaces the recorder's own OnFrame, which is why no "S frame" line appears in the log.
        void OnFrame() override {
            // Spawns in the first frame only; without the check the second frame would add another
            // object.
            if (GetTime().FrameCount() == 1) {
                Object().GetScene().CreateObject("Spawned").AddComponent<Recorder>(log);
            }
        }
    };
    world.Create("S").AddComponent<Spawner>(&log);
    world.Frames(2);
    // The new object is created and enabled in the middle of frame 1 but gets no late call there.
    // It starts in frame 2, ahead of its first frame call.
    EXPECT_EQ(log, (std::vector<std::string>{"S create", "S enabled", "S start", "Spawned create", "Spawned enabled",
                                             "S late", "Spawned start", "Spawned frame", "S late", "Spawned late"}));
}

TEST_F(FrameTest, DisabledBehavioursGetNoCallsAndStartWaitsForTheirFirstEnable) {
    Recorder& recorder = Add("R");
    // Switched off before any frame has run, so start is still due. The two frames log nothing,
    // and start comes in the first frame after enabling.
    recorder.SetEnabled(false);
    world.Frames(2);
    recorder.SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"R create", "R enabled", "R disabled", "R enabled", "R start", "R frame",
                                             "R late"}));
}

TEST_F(FrameTest, DeactivatingAParentDisablesItsSubtreeAndReactivatingCreatesNothingTwice) {
    Recorder& parent = Add("P");
    Add("C", &parent.Object());
    world.Frames(1);
    log.clear();
    parent.Object().SetActive(false);
    world.Frames(1);
    parent.Object().SetActive(true);
    // The parent comes before the child both ways. The frame run while inactive logs nothing, and
    // coming back repeats neither create nor start.
    EXPECT_EQ(log, (std::vector<std::string>{"P disabled", "C disabled", "P enabled", "C enabled"}));
}

TEST_F(FrameTest, AChildWhoseOwnFlagIsOffStaysInactiveWhenItsParentComesBack) {
    Recorder& parent = Add("P");
    Recorder& child = Add("C", &parent.Object());
    // Turns off the child's own flag before the parent's. Activating the parent restores only
    // objects whose own flag is on, so the child stays silent.
    child.Object().SetActive(false);
    parent.Object().SetActive(false);
    log.clear();
    parent.Object().SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P enabled"}));
    EXPECT_FALSE(child.Object().ActiveInHierarchy());
}

TEST_F(FrameTest, AnObjectBuiltInactiveIsCreatedAtItsFirstActivation) {
    platform::SceneObject& object = world.Create("Late");
    // Must come before AddComponent, which on an active object would create the recorder at once.
    object.SetActive(false);
    object.AddComponent<Recorder>(&log);
    EXPECT_TRUE(log.empty());
    object.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Late create", "Late enabled"}));
}

TEST_F(FrameTest, ReparentingUnderAnInactiveParentDeactivates) {
    platform::SceneObject& inactive = world.Create("Off");
    inactive.SetActive(false);
    Recorder& recorder = Add("R");
    log.clear();
    recorder.GetTransform().SetParent(&inactive.GetTransform());
    EXPECT_EQ(log, (std::vector<std::string>{"R disabled"}));
}

TEST_F(FrameTest, UnloadingDisablesThenDestroysCreatedComponents) {
    Add("A");
    // Its recorder sits on an object that was never active, so it was never created and gets
    // neither a disabled nor a destroyed call on unload.
    platform::SceneObject& never = world.Create("Never");
    never.SetActive(false);
    never.AddComponent<Recorder>(&log);
    log.clear();
    world.engine->Scenes().LoadEmpty("Next");
    EXPECT_EQ(log, (std::vector<std::string>{"A disabled", "A destroyed"}));
}

TEST_F(FrameTest, RealDeltaIsClampedToAThirdOfASecond) {
    world.Frames(1, 2.0);
    EXPECT_FLOAT_EQ(world.engine->GetTime().RealDeltaTime(), 1.0f / 3.0f);
    // The clock since start moves on by the clamped third of a second too, not by the 2 s passed
    // in.
    EXPECT_NEAR(world.engine->GetTime().RealSinceStart(), 1.0 / 3.0, 1e-12);
}

TEST_F(FrameTest, InsidePhysicsStepsDeltaIsTheFixedStepAndRealDeltaWhatOneStepStandsFor) {
    // Copies the clock's values during a step, because they read differently once the frame is
    // over. Each step overwrites them, so the test sees the last one.
    struct StepClock : platform::Behaviour {
        float delta = 0.0f;
        float realDelta = 0.0f;
        void OnPhysicsStep() override {
            delta = GetTime().DeltaTime();
            realDelta = GetTime().RealDeltaTime();
        }
    };
    StepClock& clock = world.Create("Clock").AddComponent<StepClock>();
    platform::Time& time = world.engine->GetTime();
    time.SetTimeScale(0.2f);
    time.SetFixedDeltaTime(0.0005f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(clock.delta, 0.0005f);
    // At scale 0.2, a step of 0.0005 s of scaled time stands for 0.0005 / 0.2 = 0.0025 s of real
    // time.
    EXPECT_FLOAT_EQ(clock.realDelta, 0.0025f);
    // One frame of 1/60 s at scale 0.2 holds 1/300 s of scaled time: six whole steps of 0.0005 s.
    EXPECT_EQ(world.engine->PhysicsStepCount(), 6u);
    // After the steps the delta is that of the frame again: 1/60 s times 0.2.
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.2f / 60.0f);
}

TEST_F(FrameTest, ATimeScaleOfZeroRunsNoPhysicsSteps) {
    // At scale 0 a frame adds no scaled time, so ten frames never fill one fixed step.
    world.engine->GetTime().SetTimeScale(0.0f);
    world.Frames(10);
    EXPECT_EQ(world.engine->PhysicsStepCount(), 0u);
}

TEST_F(FrameTest, AKeyWentDownOnlyInTheFrameItWasPressed) {
    struct KeyWatcher : platform::Behaviour {
        std::vector<std::uint64_t> frames;
        void OnFrame() override {
            if (GetKeyboard().WentDown(platform::Key::D)) {
                frames.push_back(GetTime().FrameCount());
            }
        }
    };
    KeyWatcher& watcher = world.Create("W").AddComponent<KeyWatcher>();
    world.Frames(1);
    // Pressed after frame 1 and not released in the test. Frames 2 to 4 all run with the key held,
    // but only frame 2 may report it as having gone down.
    world.engine->GetKeyboard().Press(platform::Key::D);
    world.Frames(3);
    EXPECT_EQ(watcher.frames, (std::vector<std::uint64_t>{2}));
}

TEST_F(FrameTest, SearchesFindOnlyComponentsOnActiveObjects) {
    Recorder& active = Add("Active");
    Recorder& inactive = Add("Inactive");
    inactive.Object().SetActive(false);
    // Compares addresses, so the result has to be the very component on the active object and not
    // just one of the same type.
    EXPECT_EQ(world.engine->FindComponent<Recorder>(), &active);
    EXPECT_EQ(world.engine->FindComponents<Recorder>(), (std::vector<Recorder*>{&active}));
}

}  // namespace
