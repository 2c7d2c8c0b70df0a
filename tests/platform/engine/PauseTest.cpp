/*
 * Compares a paused engine with the same engine running: a small world is loaded, paused and
 * advanced by whole frames, and its counters, clocks, positions and label text are checked against
 * values taken earlier. Physics, behaviours, routines and animations outside a canvas must hold
 * still, while pointer input and animation under a canvas go on. The waits begin in the frame that
 * the load itself runs, so the frame counts in the tests include that one. The last test uses an
 * engine of its own to show that loading another scene ends a pause.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"
#include "platform/ui/TextLabel.h"
#include "support/TestEngine.h"

// The engine's pause: the world stands still, the UI goes on.
namespace {

// Has to match the length of a frame when Frames is called without one, since expected times are
// computed from it.
constexpr double FrameTime = 1.0 / 60.0;  // real seconds

// Counts the world's calls on it and runs one routine of each wait kind.
class WorldClock : public platform::Behaviour {
public:
    int frames = 0;
    int lateFrames = 0;
    int steps = 0;
    // One entry per finished wait, with the number of the frame in which it ended.
    std::vector<std::string> woke;

    void OnFrame() override { ++frames; }
    void OnLateFrame() override { ++lateFrames; }
    void OnPhysicsStep() override { ++steps; }
    // Both waits start in the same frame and have the same length, so at a time scale of 1 they
    // must also end in the same frame.
    void OnStart() override {
        StartRoutine(Wait(platform::Seconds(1.0), "scaled"));
        StartRoutine(Wait(platform::RealSeconds(1.0), "real"));
    }

private:
    // Both parameters are taken by value, which keeps them in the coroutine for as long as it is
    // suspended. References to the caller's temporaries would dangle by the time it wakes.
    platform::Routine Wait(platform::WaitAwaiter wait, std::string name) {
        co_await wait;
        woke.push_back(name + " at " + std::to_string(GetEngine().GetTime().FrameCount()));
    }
};

// A ball above the floor, a behaviour that counts the world's calls, a slide animation under a canvas
// and one outside it, and a UI button whose click writes a label.
class PausedWorld : public ::testing::Test {
protected:
    // Declared first, so that it outlives the engine, whose end flushes the trace into it.
    std::ostringstream trace;
    testing_support::TestEngine world{STILLSHOT_TEST_FIXTURES "/anim"};

    void SetUp() override {
        world.engine->GetTrace().OpenStream(trace);
        world.engine->GetTrace().SetKinds({"pause", "timescale"});
        // Must come before the load, because the scene text refers to this type by name.
        world.engine->Types().Register<WorldClock>("WorldClock");
        // Prop and Panel play the same slide, but only Panel sits under the canvas and runs in
        // real time. The button reaches the label by its id and passes "clicked" to SetText.
        world.LoadObjects(R"(
          {"name": "Clock", "components": [{"type": "WorldClock"}]},
          {"name": "Ball", "position": [0, 10, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
          {"name": "Prop", "components": [{"type": "AnimationController", "_animationSet": "Slide.json"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Panel", "components": [{"type": "LayoutTransform"},
              {"type": "AnimationController", "_animationSet": "Slide.json", "_updateMode": "RealTime"}]},
            {"name": "Ok", "components": [{"type": "LayoutTransform", "_sizeDelta": [300, 150]}, {"type": "Image"},
              {"type": "Button", "_onClick": [{"target": "#label:TextLabel", "method": "SetText", "argument": "clicked"}]}]},
            {"id": "label", "name": "Status", "components": [{"type": "LayoutTransform", "_anchorMin": [0, 0],
              "_anchorMax": [0, 0], "_sizeDelta": [10, 10]}, {"type": "TextLabel", "_text": "idle"}]}]})");
    }

    // The path must name an existing object of the active scene, as the result is dereferenced
    // directly.
    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    WorldClock& Clock() const { return *Find("Clock").GetComponent<WorldClock>(); }
    float X(const std::string& path) const { return Find(path).GetTransform().LocalPosition().x; }
    std::string Trace() {
        // Records may still be buffered, so they are pushed out before the text is read.
        world.engine->GetTrace().Flush();
        return trace.str();
    }
};

TEST_F(PausedWorld, RunsNoStepCallOrRoutineAndGathersNoScaledTime) {
    world.Frames(10);
    world.engine->SetPaused(true);
    // The values are taken after the pause begins, so the 120 frames below are the only thing that
    // could change them.
    const int frames = Clock().frames;
    const int lateFrames = Clock().lateFrames;
    const int steps = Clock().steps;
    const std::uint64_t worldSteps = world.engine->PhysicsStepCount();
    const double scaled = world.engine->GetTime().SinceStart();
    const double real = world.engine->GetTime().RealSinceStart();
    const platform::Vec3 ball = Find("Ball").GetTransform().Position();

    world.Frames(120);

    EXPECT_EQ(Clock().frames, frames);
    EXPECT_EQ(Clock().lateFrames, lateFrames);
    EXPECT_EQ(Clock().steps, steps);
    EXPECT_EQ(world.engine->PhysicsStepCount(), worldSteps);
    EXPECT_TRUE(Clock().woke.empty()) << "two seconds paused wake neither wait of one second";
    // Exact equality is right here: nothing may be added to the scaled time, so no rounding can
    // occur.
    EXPECT_EQ(world.engine->GetTime().SinceStart(), scaled);
    EXPECT_EQ(world.engine->GetTime().DeltaTime(), 0.0f);
    EXPECT_NEAR(world.engine->GetTime().RealSinceStart() - real, 120 * FrameTime, 1e-9) << "the run's clock goes on";
    EXPECT_EQ(Find("Ball").GetTransform().Position(), ball);
    EXPECT_EQ(world.engine->GetTime().TimeScale(), 1.0f) << "the pause leaves the shared time scale alone";
}

TEST_F(PausedWorld, WaitsCountOnlyUnpausedTimeAfterResuming) {
    world.Frames(29);  // with the load's frame, in which both waits began: 29 unpaused frames gone by
    const float ballBefore = Find("Ball").GetTransform().Position().y;
    world.engine->SetPaused(true);
    world.Frames(120);
    world.engine->SetPaused(false);
    // No frame has run since the pause ended, so this is still the number of the last paused one.
    const std::uint64_t lastPaused = world.engine->GetTime().FrameCount();
    // Nine frames more than needed, so a wait that ended late would show a wrong number instead of
    // no entry.
    world.Frames(40);
    // One second is 60 frames of 1/60 s: 31 more unpaused frames after the pause.
    const std::vector<std::string> expected = {"scaled at " + std::to_string(lastPaused + 31),
                                               "real at " + std::to_string(lastPaused + 31)};
    // The wait in real seconds also skips the pause, although the clock's real time runs on
    // through it. Had it counted those 120 frames, it would have ended while paused.
    EXPECT_EQ(Clock().woke, expected);
    EXPECT_LT(Find("Ball").GetTransform().Position().y, ballBefore) << "the ball falls again";
    EXPECT_NE(Trace().find(R"("kind":"pause","value":false)"), std::string::npos);
}

TEST_F(PausedWorld, AnimatesOnlyTheControllersUnderACanvas) {
    world.Frames(5);
    world.engine->SetPaused(true);
    // One paused frame passes first, so both positions are read inside the pause.
    world.Frames(1);
    const float prop = X("Prop");
    const float panel = X("Canvas/Panel");
    world.Frames(30);
    EXPECT_EQ(X("Prop"), prop);
    // The panel moves 100 units a second, so 30 frames of 1/60 s take it 50 units.
    EXPECT_NEAR(X("Canvas/Panel") - panel, 100.0f * 30 * FrameTime, 1e-3f) << "the panel slides in real time";
}

TEST_F(PausedWorld, TakesPointerInputAndRunsClickActions) {
    world.engine->SetPaused(true);
    world.Frames(1);
    // Press and release are both queued before a single frame, which must process them in order
    // and make a full click of them. The point has to lie on the button.
    world.engine->Pointer().Push({platform::PointerAction::Down, {540.0f, 960.0f}, 0});
    world.engine->Pointer().Push({platform::PointerAction::Up, {540.0f, 960.0f}, 0});
    world.Frames(1);
    EXPECT_EQ(Find("Canvas/Status").GetComponent<platform::TextLabel>()->Text(), "clicked");
}

TEST(PausedLoad, ARequestedLoadTakesEffectAndEndsThePause) {
    testing_support::TemporaryFolder content;
    // The position in this list is the scene's index: First is 0 and Second is 1.
    content.Write("build.json", R"({"scenes": ["scenes/First.json", "scenes/Second.json"]})");
    content.Write("scenes/First.json", R"({"objects": [{"name": "First"}]})");
    content.Write("scenes/Second.json", R"({"objects": [{"name": "Second"}]})");
    testing_support::TestEngine world{content.Path()};
    platform::LoadErrors errors;
    // The second call runs only if the build list has loaded, since the index 0 refers to that
    // list.
    ASSERT_TRUE(world.engine->Scenes().LoadBuildList(errors) && world.engine->Scenes().LoadNow(0, errors))
        << errors.Format();
    world.engine->SetPaused(true);
    world.Frames(3);
    // The list has two scenes, so index 5 is refused.
    world.engine->Scenes().RequestLoad(5);
    world.Frames(1);
    EXPECT_TRUE(world.engine->Paused()) << "a refused request keeps the scene and the pause";
    world.engine->Scenes().RequestLoad(1);
    // The request takes effect in the next frame, even though the engine is still paused when that
    // frame begins.
    world.Frames(1);
    EXPECT_EQ(world.engine->Scenes().ActiveSceneIndex(), 1);
    EXPECT_FALSE(world.engine->Paused());
}

}  // namespace
