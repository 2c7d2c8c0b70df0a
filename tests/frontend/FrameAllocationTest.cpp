#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/BotPlayer.h"
#include "app/GameEngine.h"
#include "combat/PlayerAttackController.h"
#include "frontend/FrameRenderer.h"
#include "frontend/FrontendFixture.h"
#include "support/CaseName.h"
#include "support/HeapAllocations.h"
#include "support/TestEngine.h"

namespace frontend {
namespace {

// Frames drawn before the count starts: the first draws upload meshes and pictures and grow the
// renderer's lists to the scene's size.
constexpr int WarmUpFrames = 20;
constexpr int CountedFrames = 60;
constexpr double FrameSeconds = 1.0 / 60.0;

// A scene, ticked to the moment it is measured at: the engine and how to get there.
struct Scene {
    testing_support::TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;
};

std::unique_ptr<Scene> FixtureScene(const std::string& file) {
    auto scene = std::make_unique<Scene>();
    scene->engine =
        app::MakeGameEngine(testing_support::QuietSettings(scene->folder, frontend_testing::FixtureAssets));
    scene->engine->SetScreenSize(frontend_testing::OffscreenWindow().PixelSize());
    platform::LoadErrors errors;
    if (!scene->engine->Scenes().LoadFileNow(frontend_testing::FixtureAssets / "scenes" / file, errors)) {
        ADD_FAILURE() << errors.Format();
    }
    return scene;
}

bool InCombat(const platform::Engine& engine) {
    const auto* controller = engine.FindComponent<game::PlayerAttackController>();
    return controller != nullptr && controller->InCombat();
}

// The shipped level, a passive bot tapping it into motion, ticked `seconds` of real time or, with
// `untilCombat`, until its first combat phase is under way.
std::unique_ptr<Scene> LevelScene(int buildIndex, double seconds, bool untilCombat) {
    auto scene = std::make_unique<Scene>();
    scene->engine = app::MakeGameEngine(testing_support::QuietSettings(scene->folder));
    platform::Engine& engine = *scene->engine;
    engine.SetScreenSize(frontend_testing::OffscreenWindow().PixelSize());
    platform::LoadErrors errors;
    if (!engine.Scenes().LoadBuildList(errors) || !engine.Scenes().LoadNow(buildIndex, errors)) {
        ADD_FAILURE() << errors.Format();
        return scene;
    }
    app::BotSettings bot;
    bot.kind = app::BotKind::Passive;
    engine.RunInPhase(platform::FramePhase::Input, engine.AddService<app::BotPlayer>(engine, bot));
    for (double elapsed = 0.0; elapsed < seconds && !(untilCombat && InCombat(engine));
         elapsed += FrameSeconds) {
        engine.Tick(FrameSeconds);
    }
    if (untilCombat && !InCombat(engine)) {
        ADD_FAILURE() << "level " << buildIndex << " reached no fight in " << seconds << " s";
    }
    return scene;
}

struct AllocationCase {
    const char* name;
    std::unique_ptr<Scene> (*make)();
};

class DrawnFrames : public ::testing::TestWithParam<AllocationCase> {};

// Each frame the engine ticks (the game may allocate; that is not the renderer's) and the frame is
// drawn; a drawn frame that allocates anything fails, naming the frame.
TEST_P(DrawnFrames, AllocateNothingOnceTheSceneHasBeenDrawn) {
    const std::unique_ptr<Scene> scene = GetParam().make();
    platform::Engine& engine = *scene->engine;
    FrameRenderer renderer(engine);
    for (int frame = 0; frame < WarmUpFrames; ++frame) {
        engine.Tick(FrameSeconds);
        renderer.Draw();
    }
    std::vector<std::size_t> allocating;
    for (int frame = 0; frame < CountedFrames; ++frame) {
        engine.Tick(FrameSeconds);
        const std::size_t before = testing_support::HeapAllocations();
        renderer.Draw();
        if (testing_support::HeapAllocations() != before) {
            allocating.push_back(static_cast<std::size_t>(frame));
        }
    }
    EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << CountedFrames
                                    << " drawn frames allocated, the first being frame "
                                    << (allocating.empty() ? 0 : allocating.front()) << " after the warm-up";
    EXPECT_GT(renderer.Statistics().drawCalls, 0) << "nothing was drawn, so nothing was measured";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DrawnFrames,
    ::testing::Values(AllocationCase{"LitShapesAndUi", [] { return FixtureScene("Shapes.json"); }},
                      AllocationCase{"TrailAndParticles", [] { return FixtureScene("Effects.json"); }},
                      AllocationCase{"FirstLevelTravelling", [] { return LevelScene(1, 4.0, false); }},
                      AllocationCase{"FirstLevelFight", [] { return LevelScene(1, 30.0, true); }},
                      AllocationCase{"LastLevelFight", [] { return LevelScene(10, 40.0, true); }}),
    testing_support::CaseName{});

}  // namespace
}  // namespace frontend
