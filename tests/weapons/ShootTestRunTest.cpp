#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

// The program run headless on a scene with the test rig aimed at a wall 5 units ahead: each D of
// the input script sends one pooled bullet, which is switched off again when it meets the wall.
TEST(ShootTestRun, EachPressOfDSendsOnePooledBulletThatTheWallSwitchesOff) {
    testing_support::TemporaryFolder folder;
    const auto scene = folder.Write("range.json", R"({"objects": [
        {"name": "Events", "components": [{"type": "EventsManager"}]},
        {"name": "Bullets", "components": [{"type": "BulletPool", "_prefab": "templates/Bullet.json"}],
         "children": [{"template": "templates/Bullet.json", "name": "Bullet"}]},
        {"id": "muzzle", "name": "Muzzle", "position": [0, 1, 0]},
        {"id": "gun", "name": "Gun", "components": [{"type": "BulletFiring", "_launcher": "#muzzle"}]},
        {"name": "Rig", "position": [0, 1, 0],
         "components": [{"type": "ShootTest", "_fs": "#gun:BulletFiring"}]},
        {"name": "Wall", "position": [0, 1, 5],
         "components": [{"type": "BoxCollider", "_size": [4, 4, 0.1]}]}]})");
    const auto input = folder.Write("input.json", R"([{"at": 0.5, "key": "D"}, {"at": 1.0, "key": "D"}])");
    const auto trace = folder.Path() / "trace.jsonl";
    const testing_support::ProgramOutcome outcome =
        testing_support::RunProgram({"run", "--scene", scene.string(), "--seconds", "2", "--input",
                                     input.string(), "--trace", trace.string(), "--trace-kinds", "active"},
                                    folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    std::vector<std::pair<double, bool>> bullet;  // (real time, active) of the pooled bullet
    for (const platform::Json& record : testing_support::JsonLines(testing_support::ReadFile(trace))) {
        if (record["object"] == "Bullets/Bullet") {
            bullet.emplace_back(record["real"].get<double>(), record["value"].get<bool>());
        }
    }
    // Off at the pool's start, then on and off again for each of the two shots.
    ASSERT_EQ(bullet.size(), 5u);
    EXPECT_FALSE(bullet[0].second);
    for (std::size_t shot = 0; shot < 2; ++shot) {
        const double pressed = shot == 0 ? 0.5 : 1.0;
        const auto& [onAt, on] = bullet[1 + 2 * shot];
        const auto& [offAt, off] = bullet[2 + 2 * shot];
        EXPECT_TRUE(on);
        EXPECT_NEAR(onAt, pressed, 0.02);
        EXPECT_FALSE(off);
        EXPECT_GT(offAt, onAt);
        EXPECT_LT(offAt, pressed + 0.2) << "the wall, not the lifetime, switched the bullet off";
    }
}

}  // namespace
