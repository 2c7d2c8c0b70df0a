/*
 * Plays each listed level to victory and measures how the final camera frames the celebrating
 * body. The level's scene file yields the enemy groups, these yield the taps, and RunLevel plays
 * the taps and records the camera and the body. The last recorded sample of each is then turned
 * into vectors for four checks: centring, front side, pitch and share of the screen height. The
 * checks mean something only once the victory and the wait after it are confirmed, so those two
 * are assertions that end the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/math/Math.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"

// The shipped levels won as a player wins them, every enemy shot: where the victory flight leaves
// the main camera, seen against the showcase body that celebrates at the end of the path.
namespace {

using platform::Json;
using platform::Vec3;
using testing_support::Trace;

const std::string ShowcaseBody = "Hero/Showcase Body";
constexpr double AfterVictory = 6.0;      // real seconds: by then the flight has snapped onto the win pose
constexpr float FieldOfView = 60.0f;      // degrees, vertical: the main camera's
constexpr float BodyHeight = 1.8f;        // world units, feet to crown of the humanoid
constexpr float LeastScreenShare = 0.4f;  // of the portrait screen's height

Vec3 PositionOf(const Json& watch) {
    return {watch["position"][0].get<float>(), watch["position"][1].get<float>(),
            watch["position"][2].get<float>()};
}
// Turns the recorded Euler angles into a direction. The front check reads a dot product with it as
// a cosine, so it has to be of unit length.
Vec3 ForwardOf(const Json& watch) {
    const platform::Quat rotation =
        platform::math::FromEuler({watch["rotation"][0].get<float>(), watch["rotation"][1].get<float>(),
                                   watch["rotation"][2].get<float>()});
    return rotation * platform::math::Forward;
}

// The index and the file must mean the same level, because the taps are worked out from the file
// and played in the level with that index.
struct LevelCase {
    std::string name;
    int buildIndex;
    const char* file;
};

class WinFramingTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(WinFramingTest, TheWinPoseSeesTheBodyFromTheFrontAndALittleAboveFillingMuchOfTheScreen) {
    const LevelCase& c = GetParam();
    const std::vector<testing_support::Tap> taps = testing_support::ClearingTaps(
        c.buildIndex, testing_support::GroupsOf(testing_support::ReadShippedScene(c.file)));
    // Only the objects named here are watched, so both paths queried below have to be in this
    // list.
    const Trace trace = testing_support::RunLevel(c.buildIndex, taps, testing_support::LevelSeconds,
                                                  {testing_support::MainCamera, ShowcaseBody});
    // Ends the test on failure, since front() below needs an event to exist.
    ASSERT_EQ(trace.Events("OnVictory").size(), 1u) << "the taps cleared the level";
    const Json camera = trace.Watched(testing_support::MainCamera).back();
    const Json body = trace.Watched(ShowcaseBody).back();
    ASSERT_GT(Trace::Real(camera) - Trace::Real(trace.Events("OnVictory").front()), AfterVictory)
        << "the flight has had time to snap onto the win pose";

    const Vec3 look = ForwardOf(camera);
    // The body's position is at its feet, so half its height, 0.9 units, is added to aim at the
    // middle.
    const Vec3 bodyMiddle = PositionOf(body) + Vec3(0.0f, 0.5f * BodyHeight, 0.0f);
    const Vec3 toBody = bodyMiddle - PositionOf(camera);
    EXPECT_LT(platform::math::Angle(look, toBody), 10.0f) << "the body sits in the middle of the view";
    const Vec3 facing = ForwardOf(body);
    // Height is dropped before normalising so that the camera's pitch doesn't weaken the result.
    // Looking straight into the body's face gives -1, and -0.8 allows acos(0.8), about 37 degrees,
    // to either side.
    EXPECT_LT(glm::dot(glm::normalize(Vec3(toBody.x, 0.0f, toBody.z)), facing), -0.8f)
        << "seen from the front, within about 35 degrees";
    // A camera above the body's middle has a toBody that points down, so the sign is turned to
    // make that pitch positive. A camera 0.9 units higher and 3 units away gives asin(0.9 / 3.13),
    // about 16.7 degrees.
    const float pitch = glm::degrees(std::asin(-glm::normalize(toBody).y));
    EXPECT_GT(pitch, 5.0f) << "a little from above";
    EXPECT_LT(pitch, 30.0f);
    // The height the view spans at the body's distance. At 3.13 units it is about 3.6, and 1.8 /
    // 3.6 gives a share of 0.5.
    const float visibleHeight = 2.0f * glm::length(toBody) * std::tan(glm::radians(0.5f * FieldOfView));
    EXPECT_GT(BodyHeight / visibleHeight, LeastScreenShare);
}

// The first six levels state their build index, the last four look it up by file name.
INSTANTIATE_TEST_SUITE_P(Levels, WinFramingTest,
                         ::testing::Values(LevelCase{"LevelOne", 1, "Level01.json"},
                                           LevelCase{"LevelTwo", 2, "Level02.json"},
                                           LevelCase{"LevelThree", 3, "Level03.json"},
                                           LevelCase{"LevelFour", 4, "Level04.json"},
                                           LevelCase{"LevelFive", 5, "Level05.json"},
                                           LevelCase{"LevelSix", 6, "Level06.json"},
                                           LevelCase{"LevelSeven", testing_support::ShippedBuildIndex("Level07.json"), "Level07.json"},
                                           LevelCase{"LevelEight", testing_support::ShippedBuildIndex("Level08.json"), "Level08.json"},
                                           LevelCase{"LevelNine", testing_support::ShippedBuildIndex("Level09.json"), "Level09.json"},
                                           LevelCase{"LevelTen", testing_support::ShippedBuildIndex("Level10.json"), "Level10.json"}),
                         testing_support::CaseName());

}  // namespace
