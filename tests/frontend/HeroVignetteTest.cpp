#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GameEngine.h"
#include "characters/ICallCombat.h"
#include "characters/Target.h"
#include "combat/PlayerAttackController.h"
#include "frontend/FrameRenderer.h"
#include "frontend/FrontendFixture.h"
#include "frontend/Screenshot.h"
#include "platform/render/PostProcessVolume.h"

namespace {

using platform::Color;

// An enemy that only has to be there for the phase to run.
class StandingEnemy : public game::Target, public game::ICallCombat {
public:
    void CallFirefight() override {}
    void CallShoot(platform::Vec3 /*targetPosition*/) override {}
};

float Brightness(const Color& color) {
    return color.r + color.g + color.b;
}

// The shipped hero in a small dressed scene at the offscreen window's size: the vignette's look is
// the one authored on the hero template, and a combat phase fades it in.
TEST(HeroVignette, ACombatDarkensTheScreensEdgesAndLeavesItsCentre) {
    testing_support::TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine = app::MakeGameEngine(testing_support::QuietSettings(folder));
    engine->SetScreenSize(frontend_testing::OffscreenWindow().PixelSize());
    platform::LoadErrors errors;
    ASSERT_TRUE(engine->Scenes().LoadFileNow(
        std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "combat" / "scenes" / "VignetteLook.json", errors))
        << errors.Format();
    engine->Tick(1.0 / 60.0);
    frontend::FrameRenderer renderer(*engine);
    const auto render = [&] {
        renderer.Draw();
        const platform::Vec2 size = engine->ScreenSize();
        return frontend::Screenshot::Capture(static_cast<int>(size.x), static_cast<int>(size.y));
    };

    auto* attack = engine->FindComponent<game::PlayerAttackController>();
    ASSERT_NE(attack, nullptr);
    std::vector<game::Target*> group{
        &engine->Scenes().ActiveScene()->CreateObject("Enemy", nullptr).AddComponent<StandingEnemy>()};
    attack->SetTargets(&group);
    attack->CombatProcess()->Start();
    for (int frame = 0; frame < 90; ++frame) {
        engine->Tick(1.0 / 60.0);
    }
    auto* volume = engine->FindComponent<platform::PostProcessVolume>();
    EXPECT_GT(volume->Weight(), 0.99f);
    const frontend::Screenshot during = render();
    // The same frame without the vignette.
    volume->SetWeight(0.0f);
    const frontend::Screenshot before = render();

    const int w = before.Width();
    const int h = before.Height();
    // The middle of each side and the corners lose most of their light.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {w - 3, h - 3}, {2, h / 2}, {w - 3, h / 2}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_LT(Brightness(during.At(x, y)), 0.5f * Brightness(before.At(x, y)) + 0.02f);
    }
    // A third of the way out from the centre nothing changes.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{w / 2, h / 2}, {w / 3, h / 2}, {w / 2, h / 3}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(frontend_testing::Near(during.At(x, y), before.At(x, y)))
            << frontend_testing::Describe(during.At(x, y)) << " was " << frontend_testing::Describe(before.At(x, y));
    }
}

}  // namespace
