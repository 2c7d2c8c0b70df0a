/*
 * Loads ten levels one at a time by build index into an engine held by the fixture, launches the
 * effects listed on the second-to-last waypoint of the hero's route, and samples their particles
 * at three ages. SetUp walks the route and leaves that waypoint in a field, which the test and its
 * particle helper then read. The samples share one launch and one clock, so each adds frames to
 * the one before it and their order can't change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "platform/fx/ParticleEffect.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

// The burst of paper that greets the hero on the last stretch of a shipped level: listed on the
// waypoint that begins the final segment, quiet until the hero sets off there, then a short shower
// that rises, drifts down and is gone.
namespace {

using game::Waypoint;

constexpr double FrameTime = 1.0 / 60.0;  // seconds
// These counts all start at the launch, so the test steps by their differences: 30 frames, then
// 150 - 30 = 120, then 330 - 150 = 180.
constexpr int RiseFrames = 30;            // half a second after the launch: still climbing
constexpr int FallFrames = 150;           // three seconds after the launch: drifting down
constexpr int GoneFrames = 330;           // six seconds after the launch: nothing left

struct ConfettiCase {
    const char* name;
    int buildIndex;
};

// GoogleTest finds this overload by the argument's type and prints the level's name in its
// messages instead of the bytes of the struct.
void PrintTo(const ConfettiCase& level, std::ostream* out) {
    *out << level.name;
}

class ConfettiTest : public ::testing::TestWithParam<ConfettiCase> {
protected:
    testing_support::GameTestEngine world;
    // Null until SetUp has found the waypoint; Particles() dereferences it without a check.
    Waypoint* finalStretch = nullptr;

    void SetUp() override {
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadBuildList(errors)) << errors.Format();
        ASSERT_TRUE(world.engine->Scenes().LoadNow(GetParam().buildIndex, errors)) << errors.Format();
        world.Frames(1, FrameTime);
        platform::SceneObject* hero = world.engine->Scenes().ActiveScene()->Find("Hero");
        ASSERT_NE(hero, nullptr);
        Waypoint* waypoint = hero->GetComponent<game::WaypointsHandler>()->CurrentWaypoint();
        ASSERT_NE(waypoint, nullptr);
        // Looks two waypoints ahead, so it stops where the next one is the last: on a route A, B,
        // C, D it goes from A to B to C and stays there. The route must have an end, or the loop
        // has none.
        while (waypoint->NextWaypoint() != nullptr && waypoint->NextWaypoint()->NextWaypoint() != nullptr) {
            waypoint = waypoint->NextWaypoint();
        }
        ASSERT_NE(waypoint->NextWaypoint(), nullptr) << "a route of one waypoint has no final stretch";
        finalStretch = waypoint;
    }

    std::vector<platform::Particle> Particles() const {
        std::vector<platform::Particle> all;
        for (const platform::ParticleEffect* effect : finalStretch->Confetti()) {
            // The buffer is sized by the effect's count, then cut to the number GetParticles
            // returns, so no default-made particle gets into the mean or the colour limits.
            std::vector<platform::Particle> some(static_cast<std::size_t>(effect->ParticleCount()));
            some.resize(static_cast<std::size_t>(effect->GetParticles(some)));
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    // Averages vertical speed, not height. An empty list gives 0 instead of a division by zero,
    // and 0 passes neither the rising nor the falling check.
    static float MeanRise(const std::vector<platform::Particle>& particles) {
        float sum = 0.0f;
        for (const platform::Particle& particle : particles) {
            sum += particle.velocity.y;
        }
        return particles.empty() ? 0.0f : sum / static_cast<float>(particles.size());
    }
};

TEST_P(ConfettiTest, TheFinalStretchBurstsColourfulPaperThatRisesFloatsDownAndIsGone) {
    ASSERT_FALSE(finalStretch->Confetti().empty()) << "the final stretch lists its confetti";
    // Comes before the first call of Particles(), which dereferences every entry.
    for (const platform::ParticleEffect* effect : finalStretch->Confetti()) {
        ASSERT_NE(effect, nullptr) << "every entry names an effect";
    }
    EXPECT_TRUE(Particles().empty()) << "nothing bursts before the hero sets off on the final stretch";

    finalStretch->LaunchConfetti();
    world.Frames(RiseFrames, FrameTime);
    const std::vector<platform::Particle> rising = Particles();
    ASSERT_GT(rising.size(), 100u) << "a shower, not a few sparks";
    EXPECT_GT(MeanRise(rising), 0.0f) << "thrown up";
    // `least` is the smallest sum of a particle's three channels and `most` the largest single
    // channel of the whole shower. A piece coloured (0.2, 0.3, 0.5) sums to 1.0 and passes the
    // first limit; one piece with a channel above 0.95 is enough for the second.
    float least = 1.0f;
    float most = 0.0f;
    for (const platform::Particle& particle : rising) {
        least = std::min(least, particle.color.r + particle.color.g + particle.color.b);
        most = std::max(most, std::max(particle.color.r, std::max(particle.color.g, particle.color.b)));
    }
    EXPECT_GT(least, 0.9f) << "no dark pieces";
    EXPECT_GT(most, 0.95f) << "bright colours";

    world.Frames(FallFrames - RiseFrames, FrameTime);
    const std::vector<platform::Particle> falling = Particles();
    ASSERT_FALSE(falling.empty()) << "still in the air three seconds on";
    EXPECT_LT(MeanRise(falling), 0.0f) << "drifting down";
    EXPECT_GT(MeanRise(falling), -4.0f) << "fluttering, not dropping like stones";

    world.Frames(GoneFrames - FallFrames, FrameTime);
    EXPECT_TRUE(Particles().empty()) << "a burst, not a loop";
}

// Build index 0 is the manager scene, so the levels count from 1.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, ConfettiTest,
                         ::testing::Values(ConfettiCase{"Level01", 1}, ConfettiCase{"Level02", 2},
                                           ConfettiCase{"Level03", 3}, ConfettiCase{"Level04", 4},
                                           ConfettiCase{"Level05", 5}, ConfettiCase{"Level06", 6},
                                           ConfettiCase{"Level07", 7}, ConfettiCase{"Level08", 8},
                                           ConfettiCase{"Level09", 9}, ConfettiCase{"Level10", 10}),
                         testing_support::CaseName{});

}  // namespace
