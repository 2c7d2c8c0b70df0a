#include "app/Runner.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace app {
namespace {

// Frames that follow the wall clock cap their physics steps; fixed frames (run, pictures) run every
// due step. A frame of 0.25 s holds 256 steps of 1/1024 s.
TEST(Runner, CapsThePhysicsStepsOfWallClockFramesOnly) {
    struct Case {
        FramePacing pacing;
        std::uint64_t steps;
    };
    const std::vector<Case> cases{
        {FramePacing::Fixed, 256},
        {FramePacing::WallClock, static_cast<std::uint64_t>(Runner::WallClockPhysicsStepCap)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.pacing == FramePacing::Fixed ? "fixed" : "wall clock");
        testing_support::TemporaryFolder folder;
        RunOptions options;
        options.prefs = folder.Path() / "prefs.json";
        Runner run;
        std::string error;
        ASSERT_TRUE(run.Prepare(options, entry.pacing, error)) << error;
        platform::Engine& engine = run.GetEngine();
        engine.GetLog().SetEcho(false);
        engine.Scenes().LoadEmpty("Test");
        engine.GetTime().SetFixedDeltaTime(1.0f / 1024.0f);
        engine.Tick(0.25);
        EXPECT_EQ(engine.PhysicsStepCount(), entry.steps);
    }
}

}  // namespace
}  // namespace app
