/*
 * Checks what a waypoint does apart from the shape of its path: loading fields, linking the chain,
 * sharing target lists, firing confetti, noticing moved positions and refusing bad values. Tests
 * write a small scene as JSON, let the engine load it and then look at the waypoints by object
 * name. Links and target groups are made when waypoints start, so the assertions read their
 * results straight after loading. The parameterized suite at the end loads a broken file directly
 * instead, because there the load is expected to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "characters/Target.h"
#include "path/Waypoint.h"
#include "platform/fx/ParticleEffect.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::Target;
using game::Waypoint;
using ::testing::HasSubstr;

// The lookups dereference what they find without a check, so a test has to name an object that
// exists and carries the component.
class WaypointTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    platform::Scene& Load(const std::string& objects) { return world.LoadObjects(objects); }

    static Waypoint& WaypointAt(platform::Scene& scene, const char* path) {
        return *scene.Find(path)->GetComponent<Waypoint>();
    }
    static Target& TargetAt(platform::Scene& scene, const char* path) {
        return *scene.Find(path)->GetComponent<Target>();
    }
};

TEST_F(WaypointTest, AuthoredValuesLoadByNameAndTheRestKeepTheirDefaults) {
    platform::Scene& scene = Load(R"({"name": "Look", "id": "look"},
        {"name": "A", "components": [{"type": "Waypoint", "_trajectory": "BezierCurve", "_surface": "WallLeft",
          "_baseLookOption": "NextPoint", "_extraLookOption": "SpecialPoint", "_specialLookPoint": "#look",
          "_attackThreshold": 0.25}]})");
    const Waypoint& a = WaypointAt(scene, "A");
    EXPECT_EQ(a.Trajectory(), game::TrajectoryType::BezierCurve);
    EXPECT_EQ(a.Surface(), game::InteractableSurface::WallLeft);
    EXPECT_EQ(a.DefaultLookOption(), game::BaseLookOption::NextPoint);
    EXPECT_EQ(a.AddLookOption(), game::ExtraLookOption::SpecialPoint);
    EXPECT_EQ(a.SpecialLookPoint(), scene.Find("Look"));
    EXPECT_EQ(a.CombatLookPoint(), nullptr);
    EXPECT_EQ(a.AttackThreshold(), 0.25f);
    // These three fields are not in the JSON above, so the values are the defaults.
    EXPECT_EQ(a.StartRotationThreshold(), 0.5f);
    EXPECT_EQ(a.StopRotationThreshold(), 0.0f);
    EXPECT_EQ(a.TrajectoryTimeStep(), 0.1f);
}

TEST_F(WaypointTest, EachWaypointLinksItselfAsThePreviousOfItsNextAndTheLastComputesNothing) {
    platform::Scene& scene =
        Load(R"({"name": "A", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
        {"name": "B", "id": "b", "position": [0, 0, 4], "components": [{"type": "Waypoint", "_nextWaypoint": "#c"}]},
        {"name": "C", "id": "c", "position": [3, 0, 4], "components": [{"type": "Waypoint"}]})");
    // The link back is written by the waypoint before, not authored. Nothing names A as its next,
    // so its previous stays null.
    EXPECT_EQ(WaypointAt(scene, "A").PreviousWaypoint(), nullptr);
    EXPECT_EQ(WaypointAt(scene, "B").PreviousWaypoint(), &WaypointAt(scene, "A"));
    EXPECT_EQ(WaypointAt(scene, "C").PreviousWaypoint(), &WaypointAt(scene, "B"));
    // B has no authored trajectory and gets a direct segment, which is its two ends. C has no next
    // waypoint and so no path.
    EXPECT_EQ(WaypointAt(scene, "B").PathToNext().size(), 2u);
    EXPECT_TRUE(WaypointAt(scene, "C").PathToNext().empty());
    EXPECT_EQ(WaypointAt(scene, "C").NextWaypoint(), nullptr);
}

TEST_F(WaypointTest, TheTargetsOfAWaypointShareItsOwnLiveList) {
    platform::Scene& scene = Load(R"({"name": "Enemy", "id": "enemy", "components": [{"type": "Target"}]},
        {"name": "Hostage", "id": "hostage", "components": [{"type": "Target"}]},
        {"name": "A", "components": [{"type": "Waypoint", "_enemies": ["#enemy", "#hostage"]}]})");
    Waypoint& a = WaypointAt(scene, "A");
    Target& enemy = TargetAt(scene, "Enemy");
    Target& hostage = TargetAt(scene, "Hostage");
    // The addresses are compared, not the contents: two separate lists with equal entries would
    // pass a comparison by value and still drift apart later.
    EXPECT_EQ(&enemy.TargetsGroup(), &a.Targets());
    EXPECT_EQ(&hostage.TargetsGroup(), &a.Targets());

    // An enemy that dies leaves its group: the waypoint and the other target see it gone at once.
    std::erase(enemy.TargetsGroup(), &enemy);
    // The erase went through the enemy's reference, yet it shortens the waypoint's list and the
    // hostage's view of it, as the three are one vector.
    EXPECT_THAT(a.Targets(), ::testing::ElementsAre(&hostage));
    EXPECT_THAT(hostage.TargetsGroup(), ::testing::ElementsAre(&hostage));
}

TEST_F(WaypointTest, AWaypointWithoutTargetsTouchesNoTarget) {
    platform::Scene& scene = Load(R"({"name": "Enemy", "id": "enemy", "components": [{"type": "Target"}]},
        {"name": "A", "components": [{"type": "Waypoint"}]})");
    // Both lists are empty and would compare equal by value, so the addresses have to tell them
    // apart.
    EXPECT_NE(&TargetAt(scene, "Enemy").TargetsGroup(), &WaypointAt(scene, "A").Targets());
    EXPECT_TRUE(TargetAt(scene, "Enemy").TargetsGroup().empty());
}

TEST_F(WaypointTest, ATargetNamedByTwoWaypointsEndsInTheGroupOfTheOneThatStartedLast) {
    platform::Scene& scene = Load(R"({"name": "Enemy", "id": "enemy", "components": [{"type": "Target"}]},
        {"name": "A", "components": [{"type": "Waypoint", "_enemies": ["#enemy"]}]},
        {"name": "B", "components": [{"type": "Waypoint", "_enemies": ["#enemy"]}]})");
    // B comes after A in the scene and starts later, so its assignment replaces the one A made.
    EXPECT_EQ(&TargetAt(scene, "Enemy").TargetsGroup(), &WaypointAt(scene, "B").Targets());
}

TEST_F(WaypointTest, AnEmptyEntryOfTheTargetListIsLeftOutOfTheGroup) {
    platform::Scene& scene = Load(R"({"name": "Enemy", "id": "enemy", "components": [{"type": "Target"}]},
        {"name": "A", "components": [{"type": "Waypoint", "_enemies": [null, "#enemy", null]}]})");
    // Three authored entries leave a list of one. The null ahead of the enemy also shows that a
    // gap does not end the reading of the list.
    EXPECT_THAT(WaypointAt(scene, "A").Targets(), ::testing::ElementsAre(&TargetAt(scene, "Enemy")));
    EXPECT_EQ(&TargetAt(scene, "Enemy").TargetsGroup(), &WaypointAt(scene, "A").Targets());
}

TEST_F(WaypointTest, LaunchConfettiActivatesAndPlaysEveryEffectAndSkipsEmptyEntries) {
    platform::Scene& scene = Load(R"(
        {"name": "Left", "id": "left", "active": false, "components": [{"type": "ParticleEffect", "_playOnAwake": false}]},
        {"name": "Right", "id": "right", "components": [{"type": "ParticleEffect", "_playOnAwake": false}]},
        {"name": "A", "components": [{"type": "Waypoint", "_confetti": ["#left", null, "#right"]}]})");
    auto* left = scene.Find("Left")->GetComponent<platform::ParticleEffect>();
    auto* right = scene.Find("Right")->GetComponent<platform::ParticleEffect>();
    // Right is active from the start, so without this check an effect already playing on its own
    // would make the later assertion pass.
    ASSERT_FALSE(right->IsPlaying());
    // The null sits between the two effects, so Right plays only if the loop carries on past the
    // gap. Left must also be activated, as it was loaded inactive.
    WaypointAt(scene, "A").LaunchConfetti();
    EXPECT_TRUE(scene.Find("Left")->ActiveSelf());
    EXPECT_TRUE(left->IsPlaying());
    EXPECT_TRUE(right->IsPlaying());
}

TEST_F(WaypointTest, ChangeTestsReportEachNewPositionOnce) {
    platform::Scene& scene =
        Load(R"({"name": "A", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
        {"name": "B", "id": "b", "position": [0, 0, 4], "components": [{"type": "Waypoint"}]})");
    Waypoint& a = WaypointAt(scene, "A");
    Waypoint& b = WaypointAt(scene, "B");
    EXPECT_FALSE(a.PositionWasChanged()) << "the origin is the position last seen at construction";
    // Each test compares the position with the one last seen and then remembers the new one, so
    // asking changes the answer: B at (0, 0, 4) is reported once and the repeated call is false.
    EXPECT_TRUE(a.NextPositionWasChanged());
    EXPECT_FALSE(a.NextPositionWasChanged());
    scene.Find("A")->GetTransform().SetPosition({1, 0, 0});
    scene.Find("B")->GetTransform().SetPosition({1, 0, 4});
    EXPECT_TRUE(a.PositionWasChanged());
    EXPECT_FALSE(a.PositionWasChanged());
    // A and B moved together, and the two changes are tracked apart: asking about A's own position
    // above did not use up the news about B.
    EXPECT_TRUE(a.NextPositionWasChanged());
    EXPECT_FALSE(b.NextPositionWasChanged()) << "the last waypoint has no next position to watch";
}

// Authored values that would leave a segment without meaning are refused with file and place.
struct BadFieldCase {
    const char* name;
    const char* field;
    // Raw JSON text pasted into the file, so a string value has to bring its own quotes, while a
    // number such as 1.5 stands bare.
    const char* value;
    const char* reason;
};

// Takes the engine and the temporary folder from WaypointTest and adds the table of bad fields.
class WaypointBadFieldTest : public WaypointTest, public ::testing::WithParamInterface<BadFieldCase> {};

TEST_P(WaypointBadFieldTest, IsRefusedWithFileAndPlace) {
    const BadFieldCase& bad = GetParam();
    // The field name and value are spliced into an otherwise valid scene, so the bad value is the
    // one thing the loader can object to.
    const auto file = world.folder.Write("bad.json", std::string(R"({"objects": [{"name": "A", "components": [
        {"type": "Waypoint", ")") + bad.field + "\": " + bad.value +
                                                         "}]}]}");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(file, errors));
    EXPECT_THAT(errors.Format(), HasSubstr("bad.json"));
    // The place is the path of keys and indexes to the field, for example
    // /objects/0/components/0/_surface.
    EXPECT_THAT(errors.Format(), HasSubstr(std::string("/objects/0/components/0/") + bad.field));
    EXPECT_THAT(errors.Format(), HasSubstr(bad.reason));
}

// The cases sit at or beyond the edge of each rule. Zero is refused for the sample count and the
// time step but is the lowest allowed number of control points, so that case uses -1. Enumerations
// are read by their full names: neither "Jump" for JumpCurve nor the number 1 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Fields, WaypointBadFieldTest,
    ::testing::Values(BadFieldCase{"UnknownTrajectory", "_trajectory", "\"Jump\"",
                                   "unknown value 'Jump'; expected Direct, BezierCurve, JumpCurve"},
                      BadFieldCase{"SurfaceAsNumber", "_surface", "1",
                                   "expected one of Floor, WallRight, WallLeft by name"},
                      BadFieldCase{"UnknownLook", "_extraLookOption", "\"Behind\"",
                                   "expected None, NextOfNextPoint, SpecialPoint"},
                      BadFieldCase{"NoCurveSamples", "_bezierSegmentsCount", "0", "above 0"},
                      BadFieldCase{"NegativeControlPoints", "_bezierPointsCount", "-1", "from 0"},
                      BadFieldCase{"StandingJump", "_trajectoryTimeStep", "0", "above 0"},
                      BadFieldCase{"ThresholdBeyondTheSegment", "_attackThreshold", "1.5", "from 0 to 1"}),
    testing_support::CaseName());

}  // namespace
