/*
 * Pins the order in which the engine calls behaviours, routines and services within a frame, and
 * the clock rules that decide how many physics steps a frame holds. Recording behaviours and
 * services append short texts to one shared log; a test sets up objects, advances a chosen number
 * of frames and compares the entire log, so a missing, extra or misplaced call fails. Many tests
 * clear the log after the setup, because adding a component to an active object already writes to
 * it. The timing tests read the clock, the step counter or the trace instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/anim/AnimationService.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"
#include "platform/engine/EngineService.h"
#include "platform/fx/EffectsService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiService.h"
#include "support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// Gives a default-constructed recorder somewhere valid to write until a test points it at its own
// log. No test reads it.
std::vector<std::string> g_unused;

// Writes every lifecycle moment and every per-frame call, with its object's name.
class Recorder : public platform::Behaviour {
public:
    explicit Recorder(std::vector<std::string>* target = &g_unused) : log(target) {}

    // A pointer rather than a reference, so that it can be redirected after construction.
    // Components made by the type registry need that, since its factory passes no arguments.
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

    // Waits before it writes, so each entry stands for one completed wait and starting the routine
    // adds none. The loop has no end of its own.
    platform::Routine WaitFrames() {
        for (;;) {
            co_await platform::NextFrame();
            Note("routine");
        }
    }
    // Resumes once per physics step, so a frame with two steps yields two entries and a frame with
    // none yields none.
    platform::Routine WaitSteps() {
        for (;;) {
            co_await platform::NextPhysicsStep();
            Note("step routine");
        }
    }

    // The object's name comes first, so several objects can share one log and their order relative
    // to each other can be compared.
    void Note(const std::string& what) { log->push_back(Object().Name() + " " + what); }
};

// Writes each phase it runs in, with its name.
class PhaseService : public platform::EngineService {
public:
    // Keeps a reference to the log, which must therefore outlive the engine that holds the
    // service.
    PhaseService(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void OnInput() override { Note("input"); }
    void OnPhysicsStep(float) override { Note("physics"); }
    void OnFrame() override { Note("frame"); }
    void OnAnimation() override { Note("animation"); }
    void OnLateFrame() override { Note("late"); }
    void OnEndOfFrame() override { Note("end"); }

private:
    void Note(const std::string& phase) { _log.push_back(_name + " " + phase); }

    std::vector<std::string>& _log;
    std::string _name;
};

// In the order in which a frame runs them; the physics phase may repeat or be left out, depending
// on the time gathered.
constexpr platform::FramePhase EveryPhase[] = {
    platform::FramePhase::Input,     platform::FramePhase::PhysicsStep, platform::FramePhase::Frame,
    platform::FramePhase::Animation, platform::FramePhase::LateFrame,   platform::FramePhase::EndOfFrame};

class FrameTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // outlives the engine, whose unload still writes to it
    TestEngine world;

    // On an active object, "create" and "enabled" are in the log by the time this returns.
    Recorder& Add(const std::string& name, platform::SceneObject* parent = nullptr) {
        platform::SceneObject& object = world.Create(name, parent);
        return object.AddComponent<Recorder>(&log);
    }
};

TEST_F(FrameTest, AFrameRunsItsPhasesInTheFixedOrder) {
    PhaseService& service = world.engine->AddService<PhaseService>(log, "service");
    // Adding a service does not make it run; it has to be placed in each phase it should take part
    // in.
    for (const platform::FramePhase phase : EveryPhase) {
        world.engine->RunInPhase(phase, service);
    }
    // With steps of 0.01 s, the frame of 0.02 s below holds exactly two, which shows that the step
    // calls repeat as a group.
    world.engine->GetTime().SetFixedDeltaTime(0.01f);
    Recorder& recorder = Add("R");
    recorder.recordSteps = true;
    recorder.StartRoutine(recorder.WaitFrames());
    recorder.StartRoutine(recorder.WaitSteps());
    log.clear();
    world.Frames(1, 0.02);
    // Start comes before even the first physics step. The service precedes the behaviours in the
    // frame phase but follows them in the physics and late phases. Each routine resumes after the
    // calls of the phase it waits for.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "service input",
                       "R start",
                       "R step", "service physics", "R step routine",
                       "R step", "service physics", "R step routine",
                       "service frame", "R frame",
                       "R routine",
                       "service animation",
                       "R late", "service late",
                       "service end"}));
}

TEST_F(FrameTest, ServicesRunInTheOrderTheyArePlacedInAPhaseNotTheOrderTheyWereAdded) {
    PhaseService& first = world.engine->AddService<PhaseService>(log, "first");
    PhaseService& second = world.engine->AddService<PhaseService>(log, "second");
    // Placed in the reverse of the order they were added, so the two possible orders give
    // different logs.
    world.engine->RunInPhase(platform::FramePhase::Frame, second);
    world.engine->RunInPhase(platform::FramePhase::Frame, first);
    world.engine->RunInPhase(platform::FramePhase::EndOfFrame, first);
    world.Frames(1);
    // Both services override every hook, so the absence of other entries shows that placement
    // decides, not the override.
    EXPECT_EQ(log, (std::vector<std::string>{"second frame", "first frame", "first end"}))
        << "a service runs only in the phases it is placed in";
}

// The platform's own services, phase by phase: UI dispatch before the every-frame calls, particle
// effects after the animation that moves what they emit from, trails recorded at the end.
TEST_F(FrameTest, ThePlatformsServicesArePlacedInTheirPhasesInOrder) {
    using platform::FramePhase;
    const auto typesIn = [&](FramePhase phase) {
        std::vector<std::string> names;
        for (const platform::EngineService* service : world.engine->ServicesIn(phase)) {
            // Dereferencing gives the dynamic type. The text of a type name differs between
            // compilers, so the expected names are taken from typeid as well.
            names.push_back(typeid(*service).name());
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(typesIn(FramePhase::Input), Names{});
    EXPECT_EQ(typesIn(FramePhase::PhysicsStep), Names{typeid(platform::PhysicsWorld).name()});
    EXPECT_EQ(typesIn(FramePhase::Frame), Names{typeid(platform::UiService).name()});
    EXPECT_EQ(typesIn(FramePhase::Animation),
              (Names{typeid(platform::AnimationService).name(), typeid(platform::EffectsService).name()}));
    EXPECT_EQ(typesIn(FramePhase::LateFrame), Names{});
    EXPECT_EQ(typesIn(FramePhase::EndOfFrame), Names{typeid(platform::RenderService).name()});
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
        // Replaces the recording hook, so S writes no "frame". The count limits it to one spawn,
        // and log is the inherited pointer, not the fixture's vector.
        void OnFrame() override {
            if (GetTime().FrameCount() == 1) {
                Object().GetScene().CreateObject("Spawned").AddComponent<Recorder>(log);
            }
        }
    };
    world.Create("S").AddComponent<Spawner>(&log);
    world.Frames(2);
    // Create and enabled happen inside the running pass, between S's start and its late call. The
    // new object then gets neither a frame nor a late call in frame 1; its start opens frame 2.
    EXPECT_EQ(log, (std::vector<std::string>{"S create", "S enabled", "S start", "Spawned create", "Spawned enabled",
                                             "S late", "Spawned start", "Spawned frame", "S late", "Spawned late"}));
}

// Behaviours whose types override one per-frame hook each, and one that inherits all of its hooks.
class FrameNoter : public platform::Behaviour {
public:
    std::vector<std::string>* log = &g_unused;
    void OnFrame() override { log->push_back(Object().Name() + " frame"); }
};

class LateNoter : public platform::Behaviour {
public:
    std::vector<std::string>* log = &g_unused;
    void OnLateFrame() override { log->push_back(Object().Name() + " late"); }
};

// Declares no hook itself, so a check that looked only at the most derived class would miss the
// ones it gets from Recorder.
class InheritingRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

TEST_F(FrameTest, EachPassCallsInLoadOrderTheBehavioursWhoseTypesOverrideItsHookHoweverTheyWereMade) {
    world.Create("A").AddComponent<FrameNoter>().log = &log;
    world.Create("B").AddComponent<InheritingRecorder>(&log);
    world.Create("C").AddComponent<LateNoter>().log = &log;
    const platform::TypeInfo& registered = world.engine->Types().Register<InheritingRecorder>("InheritingRecorder");
    // Takes the registry's route: the factory returns a plain component, which is attached under
    // its registered name. It must end up in the same passes as one added by its C++ type.
    platform::Component& loaded = world.Create("D").Attach(registered.create(), &registered.name);
    // The cast is valid because the factory made an InheritingRecorder. Its create and enabled
    // entries have already gone to the default log.
    static_cast<Recorder&>(loaded).log = &log;
    world.Create("E").AddComponent<FrameNoter>().log = &log;
    log.clear();
    world.Frames(1);
    // Each pass keeps the order of creation and leaves out types without its hook: A and E are
    // missing from the late pass, C from the frame pass.
    EXPECT_EQ(log, (std::vector<std::string>{"B start", "D start", "A frame", "B frame", "D frame", "E frame",
                                             "B late", "C late", "D late"}));
}

TEST_F(FrameTest, DisabledBehavioursGetNoCallsAndStartWaitsForTheirFirstEnable) {
    Recorder& recorder = Add("R");
    // Switched off after being enabled but before any frame, so its start is still due.
    recorder.SetEnabled(false);
    world.Frames(2);
    recorder.SetEnabled(true);
    world.Frames(1);
    // The two disabled frames leave no trace. Start follows the second "enabled", in the first
    // frame that finds the behaviour on.
    EXPECT_EQ(log, (std::vector<std::string>{"R create", "R enabled", "R disabled", "R enabled", "R start", "R frame",
                                             "R late"}));
}

TEST_F(FrameTest, DeactivatingAParentDisablesItsSubtreeAndReactivatingCreatesNothingTwice) {
    Recorder& parent = Add("P");
    Add("C", &parent.Object());
    world.Frames(1);
    log.clear();
    parent.Object().SetActive(false);
    // A frame while the subtree is inactive must add nothing to the log.
    world.Frames(1);
    parent.Object().SetActive(true);
    // The parent is told before the child in both directions, and "create" does not appear again.
    EXPECT_EQ(log, (std::vector<std::string>{"P disabled", "C disabled", "P enabled", "C enabled"}));
}

TEST_F(FrameTest, AChildWhoseOwnFlagIsOffStaysInactiveWhenItsParentComesBack) {
    Recorder& parent = Add("P");
    Recorder& child = Add("C", &parent.Object());
    // The child's own flag goes off first. An object is active only if its own flag and those of
    // its ancestors are on, so the parent's return is not enough.
    child.Object().SetActive(false);
    parent.Object().SetActive(false);
    log.clear();
    parent.Object().SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"P enabled"}));
    EXPECT_FALSE(child.Object().ActiveInHierarchy());
}

TEST_F(FrameTest, AnObjectBuiltInactiveIsCreatedAtItsFirstActivation) {
    platform::SceneObject& object = world.Create("Late");
    // Must come before the component is added; on an active object, create would run at once.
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
    // The object's own flag stays on; the new parent alone makes it inactive.
    recorder.GetTransform().SetParent(&inactive.GetTransform());
    EXPECT_EQ(log, (std::vector<std::string>{"R disabled"}));
}

TEST_F(FrameTest, UnloadingDisablesThenDestroysCreatedComponents) {
    Add("A");
    platform::SceneObject& never = world.Create("Never");
    // This component has never been created, so unloading owes it neither a disabled nor a
    // destroyed call.
    never.SetActive(false);
    never.AddComponent<Recorder>(&log);
    log.clear();
    world.engine->Scenes().LoadEmpty("Next");
    EXPECT_EQ(log, (std::vector<std::string>{"A disabled", "A destroyed"}));
}

TEST_F(FrameTest, RealDeltaIsClampedToAThirdOfASecond) {
    world.Frames(1, 2.0);
    EXPECT_FLOAT_EQ(world.engine->GetTime().RealDeltaTime(), 1.0f / 3.0f);
    // The total advances by the clamped time, not by the 2 s passed in. The tolerance is tighter
    // than a float third can meet, so the sum must be kept in double precision.
    EXPECT_NEAR(world.engine->GetTime().RealSinceStart(), 1.0 / 3.0, 1e-12);
}

TEST_F(FrameTest, InsidePhysicsStepsDeltaIsTheFixedStepAndRealDeltaWhatOneStepStandsFor) {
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
    // A step of 0.0005 s at scale 0.2 stands for 0.0005 / 0.2 = 0.0025 s of real time.
    EXPECT_FLOAT_EQ(clock.realDelta, 0.0025f);
    // One frame of 1/60 s at scale 0.2 holds 1/300 s of scaled time: six whole steps of 0.0005 s.
    EXPECT_EQ(world.engine->PhysicsStepCount(), 6u);
    // Once the steps are done, the delta is the frame's own scaled time again, not the fixed step.
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.2f / 60.0f);
}

// A frame of 0.25 s holds 256 steps of 1/1024 s (both exact in binary, so no rounding blurs the
// count); the next frame of 1/64 s holds 16.
TEST(PhysicsStepCap, PastTheCapAFrameLetsItsRestGoAndTracesIt) {
    struct Case {
        // Empty means that no cap is set.
        std::optional<int> cap;
        std::uint64_t stepsInTheLongFrame;
        std::string trace;  // the records of the long frame and the short one after it
    };
    // Nothing is traced unless steps are dropped, so a cap of 300 behaves like none. With a cap of
    // 100, 156 of the 256 steps are let go: 156 / 1024 = 0.15234375 s.
    const std::vector<Case> cases{
        {std::nullopt, 256, ""},
        {300, 256, ""},
        {100, 100,
         R"({"frame":1,"real":0.25,"time":0.25,"kind":"physics","steps":100,"dropped":0.15234375})"
         "\n"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.cap ? std::to_string(*entry.cap) : "no cap");
        testing_support::TemporaryFolder folder;
        // Declared before the engine, so that the stream it writes to is destroyed after it.
        std::ostringstream trace;
        platform::EngineSettings settings = testing_support::QuietSettings(folder);
        settings.traceStream = &trace;
        settings.traceKinds = {"physics"};
        settings.maxPhysicsStepsPerFrame = entry.cap;
        const auto engine = testing_support::MakePlatformEngine(std::move(settings));
        engine->Scenes().LoadEmpty("Test");
        engine->GetTime().SetFixedDeltaTime(1.0f / 1024.0f);

        // Stays below the clamp of a third of a second, so the whole 0.25 s reaches the physics.
        engine->Tick(0.25);
        EXPECT_EQ(engine->PhysicsStepCount(), entry.stepsInTheLongFrame);
        engine->Tick(1.0 / 64.0);
        // Exactly 16 more in each case. Were the 156 dropped steps carried over, the capped run
        // would take up to 100 here.
        EXPECT_EQ(engine->PhysicsStepCount(), entry.stepsInTheLongFrame + 16)
            << "the dropped time is not owed later";
        engine->GetTrace().Flush();
        EXPECT_EQ(trace.str(), entry.trace);
    }
}

TEST_F(FrameTest, ATimeScaleOfZeroRunsNoPhysicsSteps) {
    // Without scaled time nothing gathers towards a step, however many frames pass.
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
    // Pressed between frames 1 and 2 and never released, so the key is still held in frames 3 and
    // 4; only frame 2 may count it as going down.
    world.engine->GetKeyboard().Press(platform::Key::D);
    world.Frames(3);
    EXPECT_EQ(watcher.frames, (std::vector<std::uint64_t>{2}));
}

TEST_F(FrameTest, SearchesFindOnlyComponentsOnActiveObjects) {
    Recorder& active = Add("Active");
    Recorder& inactive = Add("Inactive");
    // The component's own enabled flag stays on; the inactive object is enough to hide it from
    // both searches.
    inactive.Object().SetActive(false);
    EXPECT_EQ(world.engine->FindComponent<Recorder>(), &active);
    EXPECT_EQ(world.engine->FindComponents<Recorder>(), (std::vector<Recorder*>{&active}));
}

}  // namespace
