/*
 * Plays whole levels to the hero's death and judges the recorded trace afterwards, frame by frame.
 * One test follows the main camera against the death view point, the other the pelvis against the
 * hero's root. Both compare two watched objects by index, so the two lists must be equally long
 * and their entries must belong to the same frames.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/math/Math.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"

// The shipped levels lost as a player loses them: no tap after the first, so the first phase runs
// out, an enemy fires back and kills the hero, and the death camera takes over the main camera.
namespace {

using platform::Json;
using platform::Quat;
using platform::Vec3;
using testing_support::Trace;

const std::string ViewPoint = "Hero/Death View Point";
const std::string Pelvis = "Hero/Showcase Body/Pelvis";
constexpr double GlideSeconds = 2.0;      // real seconds in which the camera must have arrived
constexpr float ArrivedDistance = 0.05f;  // world units
constexpr float ArrivedAngle = 3.0f;      // degrees
constexpr float Buckle = 0.2f;  // world units the pelvis may rise above its standing height as the body folds

// Expects position to be an array of three numbers in x, y, z order.
Vec3 PositionOf(const Json& watch) {
    return {watch["position"][0].get<float>(), watch["position"][1].get<float>(),
            watch["position"][2].get<float>()};
}
// Turns the three recorded Euler angles back into a quaternion, so that orientations are compared
// by the angle between them and not number by number.
Quat RotationOf(const Json& watch) {
    return platform::math::FromEuler({watch["rotation"][0].get<float>(), watch["rotation"][1].get<float>(),
                                      watch["rotation"][2].get<float>()});
}

struct LevelCase {
    std::string name;
    int buildIndex;
};

class DeathFramingTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DeathFramingTest, TheCameraGlidesOntoTheDeathViewPointInRealTimeWhileTimeFreezes) {
    const Trace trace =
        testing_support::RunLevel(GetParam().buildIndex, {}, 25.0, {testing_support::MainCamera, ViewPoint});
    const std::vector<Json> deaths = trace.Of("death");
    ASSERT_FALSE(deaths.empty());
    ASSERT_EQ(deaths.front()["object"], "Hero/Player");
    // The first death in the trace must be the hero's, because its frame and times are the zero
    // point for the measurements below.
    const std::int64_t death = Trace::Frame(deaths.front());
    const std::vector<Json> camera = trace.Watched(testing_support::MainCamera);
    const std::vector<Json> view = trace.Watched(ViewPoint);
    ASSERT_EQ(camera.size(), view.size());

    std::optional<std::size_t> arrival;
    for (std::size_t i = 0; i < camera.size(); ++i) {
        // The death frame itself is left out, so arrival can be found on the following frame at
        // the earliest.
        if (Trace::Frame(camera[i]) <= death) {
            continue;
        }
        // Position and orientation must both fit in the same frame; passing through the point
        // while still turned away is no arrival.
        const bool near = glm::length(PositionOf(camera[i]) - PositionOf(view[i])) < ArrivedDistance &&
                          platform::math::Angle(RotationOf(camera[i]), RotationOf(view[i])) < ArrivedAngle;
        if (!arrival && near) {
            arrival = i;
        }
        // Once arrived, the camera is held to the same tolerances in every later frame, so
        // overshooting or drifting off fails.
        if (arrival) {
            EXPECT_TRUE(near) << "the camera stays with the view point, frame " << Trace::Frame(camera[i]);
        }
    }
    ASSERT_TRUE(arrival.has_value()) << "the camera never reached the death view point";
    const double glide = Trace::Real(camera[*arrival]) - Trace::Real(deaths.front());
    EXPECT_LT(glide, GlideSeconds);
    EXPECT_GT(glide, 0.1) << "a glide, not a cut";
    // Scaled time must pass at less than half the real rate: a glide of 1 real second may take up
    // less than 0.5 seconds of game time.
    const double scaledGlide = camera[*arrival]["time"].get<double>() - deaths.front()["time"].get<double>();
    EXPECT_LT(scaledGlide, 0.5 * glide) << "the glide runs in real time while time is frozen";
}

TEST_P(DeathFramingTest, TheFallingBodyLiesDownOnTheGroundNeitherLaunchedNorSinkingThroughIt) {
    const Trace trace = testing_support::RunLevel(GetParam().buildIndex, {}, 25.0, {"Hero", Pelvis});
    const std::vector<Json> deaths = trace.Of("death");
    ASSERT_FALSE(deaths.empty());
    const std::int64_t death = Trace::Frame(deaths.front());
    const std::vector<Json> hero = trace.Watched("Hero");
    const std::vector<Json> pelvis = trace.Watched(Pelvis);
    ASSERT_EQ(hero.size(), pelvis.size());
    std::optional<float> standing;
    for (std::size_t i = 0; i < pelvis.size(); ++i) {
        // The death frame counts here, as its sample gives the standing height.
        if (Trace::Frame(pelvis[i]) < death) {
            continue;
        }
        // Measuring from the hero's root leaves out the height of the ground on which the level
        // places the hero.
        const float height = PositionOf(pelvis[i]).y - PositionOf(hero[i]).y;  // above the hero's feet
        if (!standing) {
            // With a standing height of 1.0, for example, the pelvis may rise to 1.2, may not drop
            // below 0, and must end under 0.5.
            standing = height;
        }
        EXPECT_LE(height, *standing + Buckle) << "frame " << Trace::Frame(pelvis[i]);
        EXPECT_GE(height, 0.0f) << "frame " << Trace::Frame(pelvis[i]);
    }
    ASSERT_TRUE(standing.has_value());
    // Only the last recorded frame is judged, so the trace has to run on until the fall is over.
    EXPECT_LT(PositionOf(pelvis.back()).y - PositionOf(hero.back()).y, 0.5f * *standing)
        << "the body lies down";
}

INSTANTIATE_TEST_SUITE_P(Levels, DeathFramingTest,
                         ::testing::Values(LevelCase{"LevelOne", 1}, LevelCase{"LevelTwo", 2},
                                           LevelCase{"LevelThree", 3}),
                         testing_support::CaseName());

}  // namespace
