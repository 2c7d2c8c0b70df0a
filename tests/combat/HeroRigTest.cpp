/*
 * Checks the hero's two cameras, the intro and the animation of the first-person weapon and the
 * third-person body. SetUp loads a scene through the virtual Load and then counts OnStartMoving,
 * the event that marks the hero's start and that the tests wait for. The base scene has no route,
 * so a test sets the locomotion parameters itself; the route fixture overrides Load, and there the
 * running hero drives them. Tests that read the body's states start the game first and then show
 * the body, because it is hidden during the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

// Length of one tick; the intro test also uses it to add up elapsed time from single frames.
constexpr double FrameSeconds = 1.0 / 60.0;
constexpr const char* MainCameraPath = "Hero/Camera Rig/Pivot/Main Camera";
constexpr const char* WeaponCameraPath = "Hero/Camera Rig/Pivot/Main Camera/Weapon Camera";
constexpr const char* WeaponRigPath = "Hero/Camera Rig/Pivot/Main Camera/Weapon Camera/Weapon Rig";
constexpr const char* BodyPath = "Hero/Showcase Body";
constexpr int WeaponLayer = 8;

// The shipped hero template beside the event hub, with no route: after the intro the hero stays
// where it is and nothing but the test sets the animation parameters. The test raises the hub's
// events itself.
class HeroRigTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    int startsMoving = 0;
    // Declared after the counter and the world, so it is destroyed before either of them; its
    // handler writes to the counter.
    platform::EventConnection startMoving;

    void SetUp() override {
        // The load comes first because it brings in the hub that the next lines use. It is a
        // virtual call, so a derived fixture changes the scene and keeps the rest of the setup.
        Load();
        ASSERT_NE(game::EventsManager::Instance, nullptr);
        startMoving = game::EventsManager::Instance->OnStartMoving.Subscribe([this] { ++startsMoving; });
    }

    virtual void Load() {
        world.LoadObjects(R"({"template": "templates/EventHub.json"}, {"template": "templates/Hero.json"})");
    }

    platform::SceneObject& Find(const std::string& path) const {
        platform::SceneObject* object = world.engine->Scenes().ActiveScene()->Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    platform::Camera& CameraAt(const std::string& path) const {
        return *Find(path).GetComponent<platform::Camera>();
    }
    platform::AnimationController& Weapon() const {
        return *Find(WeaponRigPath).GetComponent<platform::AnimationController>();
    }
    platform::AnimationController& Body() const {
        return *Find(BodyPath).GetComponent<platform::AnimationController>();
    }

    // The authored time of the intro's StartMovement event, in clip seconds.
    float StartMovementTime() const {
        // Searches the clips in their stored order and returns the first event that matches, so
        // the tests follow the authored time and do not repeat it as a constant.
        for (const platform::AnimationClip& clip : Weapon().GetAnimationSet()->Clips()) {
            for (const platform::AnimationEvent& event : clip.Events()) {
                if (event.method == "StartMovement") {
                    return event.time;
                }
            }
        }
        // ADD_FAILURE is used because a fatal assertion cannot appear in a function that returns a
        // value; the 0 only lets the function finish in a test that has already failed.
        ADD_FAILURE() << "no clip of the weapon calls StartMovement";
        return 0.0f;
    }

    // Raises OnStartGame and ticks until OnStartMoving has been raised; the seconds that took.
    double StartGameUntilMoving(double limit) {
        game::EventsManager::Instance->StartGame();
        // Returns at the limit if the event never comes. The counter is not reset, so this
        // measures only the first start in a test.
        return world.SecondsUntil([this] { return startsMoving != 0; }, limit, FrameSeconds);
    }

    // The body is hidden while the hero runs in first person; the player shows it again, animated,
    // for the win view. Its states are looked at as the player shows them.
    void ShowBody() const { Find("Hero/Player").GetComponent<game::Player>()->ActivateShowcaseBody(); }

    // Every mesh renderer at or below the object, with its object.
    static void CollectRenderers(platform::SceneObject& object, std::vector<platform::SceneObject*>& found) {
        // Adds the object itself before going down into its children, so parents come before their
        // descendants in the list.
        if (object.GetComponent<platform::MeshRenderer>() != nullptr) {
            found.push_back(&object);
        }
        for (platform::Transform* child : object.GetTransform().Children()) {
            CollectRenderers(child->Object(), found);
        }
    }
    std::vector<platform::SceneObject*> GunParts() const {
        std::vector<platform::SceneObject*> parts;
        // Takes in everything below the rig, whereas PistolParts keeps to the pistol's own branch.
        CollectRenderers(Find(WeaponRigPath), parts);
        return parts;
    }
    // The parts of the pistol, the weapon the rig's own animation set plays.
    std::vector<platform::SceneObject*> PistolParts() const {
        std::vector<platform::SceneObject*> parts;
        CollectRenderers(Find(std::string(WeaponRigPath) + "/Pistol"), parts);
        return parts;
    }
};

TEST_F(HeroRigTest, TheWeaponCameraDrawsOnlyTheWeaponLayerOverTheMainViewWhichLeavesItOut) {
    const platform::Camera& main = CameraAt(MainCameraPath);
    const platform::Camera& weapon = CameraAt(WeaponCameraPath);
    // Compares the whole mask, so a single extra layer in the weapon camera fails the test.
    EXPECT_EQ(weapon.CullingMask(), platform::LayerMask::Only(WeaponLayer));
    EXPECT_FALSE(main.CullingMask().Contains(WeaponLayer));
    EXPECT_TRUE(main.CullingMask().Contains(0));  // the world
    // The camera with the greater depth draws later, which puts the gun on top of the world.
    EXPECT_GT(weapon.Depth(), main.Depth());
    // Clearing depth alone keeps the main view's colours and lets the gun draw over walls that are
    // nearer to the camera than it is.
    EXPECT_EQ(weapon.ClearMode(), platform::CameraClear::DepthOnly);
    EXPECT_FLOAT_EQ(weapon.FieldOfView(), main.FieldOfView());
    EXPECT_FALSE(weapon.IsMainCamera());

    const std::vector<platform::SceneObject*> parts = GunParts();
    ASSERT_FALSE(parts.empty());
    for (const platform::SceneObject* part : parts) {
        // The masks work only if each part is on the layer; a part left on another one would be
        // missing from the weapon camera's picture.
        EXPECT_EQ(part->Layer(), WeaponLayer) << part->Path();
    }
}

// The hero template on a straight floor run of 30 units (five seconds at its run speed).
class HeroOnRouteTest : public HeroRigTest {
protected:
    void Load() override {
        world.LoadObjects(R"({"template": "templates/EventHub.json"},
            {"template": "templates/Hero.json", "overrides": {":WaypointsHandler": {"_startWaypoint": "#a"}}},
            {"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
            {"name": "B", "id": "b", "position": [0, 0, 30], "components": [{"type": "Waypoint"}]})");
    }
};

TEST_F(HeroOnRouteTest, TheIntroRaisesOnStartMovingOnceAtItsAuthoredEventAndTheHeroWaitsForIt) {
    const platform::Vec3 start = Find("Hero").GetTransform().Position();
    const float eventTime = StartMovementTime();
    game::EventsManager::Instance->StartGame();
    double elapsed = 0.0;
    // Ticks one frame at a time so the position can be checked in each frame of the wait; the
    // three seconds keep the loop from running forever if the event never comes.
    while (startsMoving == 0 && elapsed < 3.0) {
        world.Frames(1);
        elapsed += FrameSeconds;
        // Looks at the counter again after the tick, because the hero may already move in the
        // frame that raises the event.
        if (startsMoving == 0) {
            ASSERT_EQ(Find("Hero").GetTransform().Position(), start) << "moved at " << elapsed << " s";
        }
    }
    ASSERT_EQ(startsMoving, 1);
    // The intro starts in the frame after the trigger; the event fires in the first frame whose
    // advance reaches its time.
    EXPECT_GE(elapsed, eventTime - 1e-4);
    // The event may be late by less than one frame. Authored at 1.01 s, it would be missed by
    // frame 60 at 1.0 s and raised in frame 61 at about 1.017 s, below the bound of about 1.027 s.
    EXPECT_LT(elapsed, eventTime + FrameSeconds);

    // Five more seconds of ticks, enough to show that the event is not raised again and that the
    // hero has left its start.
    world.Frames(300);
    EXPECT_EQ(startsMoving, 1);
    EXPECT_NE(Find("Hero").GetTransform().Position(), start);
}

TEST_F(HeroRigTest, TheGunIsOutOfViewBeforeTheIntroAndInTheLowerRightOfTheViewAfterIt) {
    const platform::Camera& weapon = CameraAt(WeaponCameraPath);
    const platform::Vec2 screen = world.engine->ScreenSize();
    for (const platform::SceneObject* part : GunParts()) {
        const platform::Vec3 point = weapon.WorldToScreenPoint(part->GetTransform().Position());
        // Below the bottom edge or beyond the right edge counts as hidden. The part's origin is
        // tested, not the outline of its mesh.
        EXPECT_TRUE(point.y < 0.0f || point.x > screen.x) << part->Path() << " shows before the game starts";
    }
    StartGameUntilMoving(3.0);
    world.Frames(30);  // the rest of the intro
    for (const platform::SceneObject* part : PistolParts()) {
        if (part->Name() == "Forearm") {
            continue;  // the sleeve reaches out of the picture's corner
        }
        const platform::Vec3 point = weapon.WorldToScreenPoint(part->GetTransform().Position());
        // A point behind the camera can still yield screen coordinates inside the picture, so
        // depth is checked along with x and y.
        EXPECT_GT(point.z, weapon.NearClipPlane()) << part->Path();
        // Together the four bounds enclose the lower right quarter: on a picture of 1080 by 1920,
        // x between 540 and 1080 and y between 0 and 960.
        EXPECT_GT(point.x, screen.x * 0.5f) << part->Path();
        EXPECT_LT(point.x, screen.x) << part->Path();
        EXPECT_GT(point.y, 0.0f) << part->Path();
        EXPECT_LT(point.y, screen.y * 0.5f) << part->Path();
    }
}

struct StateCase {
    std::string name;
    std::string parameter;  // the bool set; "" for none
    std::string weaponState;
    std::string bodyState;
};

// HeroRigTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HeroRigStateTest : public HeroRigTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(HeroRigStateTest, TheLocomotionBoolSelectsTheWeaponAndBodyStates) {
    StartGameUntilMoving(3.0);
    ShowBody();
    // Lets the intro finish, so that its state does not stand in for the one under test.
    world.Frames(30);
    const StateCase& step = GetParam();
    for (platform::AnimationController* controller : {&Weapon(), &Body()}) {
        for (const char* name : {"Move", "Wall Move", "Jump"}) {
            // Writes all three bools, so nothing is left over from before. For "Wall Move" only
            // that one becomes true; the empty parameter matches no name, so all are false and
            // Idle is expected.
            controller->SetBool(name, name == step.parameter);
        }
    }
    world.Frames(2);
    EXPECT_EQ(Weapon().CurrentState(), step.weaponState);
    EXPECT_EQ(Body().CurrentState(), step.bodyState);
}

INSTANTIATE_TEST_SUITE_P(HeroStates, HeroRigStateTest,
                         ::testing::Values(StateCase{"Run", "Move", "Run", "Run"},
                                           StateCase{"WallRun", "Wall Move", "Wall Run", "Wall Run"},
                                           StateCase{"Jump", "Jump", "Jump", "Jump"},
                                           StateCase{"Standing", "", "Idle", "Idle"}),
                         testing_support::CaseName());

TEST_F(HeroRigTest, TheRunStatesPlayAtTheSpeedParameter) {
    StartGameUntilMoving(3.0);
    ShowBody();
    world.Frames(30);
    // Each controller is compared only with itself, so the weapon's and the body's run clips may
    // differ in length.
    for (platform::AnimationController* controller : {&Weapon(), &Body()}) {
        controller->SetBool("Move", true);
        controller->SetBool("Wall Move", false);
        controller->SetBool("Jump", false);
        controller->SetFloat("Speed", 1.0f);
        world.Frames(1);
        ASSERT_EQ(controller->CurrentState(), "Run");
        const float before = controller->NormalizedTime();
        world.Frames(6);
        const float atOne = controller->NormalizedTime() - before;
        controller->SetFloat("Speed", 2.0f);
        // The frame right after the speed change stays out of both measurements. If six frames
        // advance the clip by 0.1 at speed 1, the next six must advance it by 0.2.
        world.Frames(1);
        const float mid = controller->NormalizedTime();
        world.Frames(6);
        EXPECT_NEAR(controller->NormalizedTime() - mid, 2.0f * atOne, 1e-4f);
    }
}

TEST_F(HeroOnRouteTest, WhileTheHeroRunsTheWeaponSwaysAndTheBodysLegsSwing) {
    StartGameUntilMoving(3.0);
    ShowBody();
    // The intro plays to its end before the run's state takes over.
    const auto onFloor = [this] {
        return Weapon().GetBool("Move") && !Weapon().GetBool("Jump") && !Weapon().GetBool("Wall Move");
    };
    // Waits for both the floor bools and the end of the intro state, since the bools can be set
    // while the intro still plays. It gives up after 120 frames, and the checks below then report
    // what is missing.
    for (int frame = 0; frame < 120 && !(onFloor() && Weapon().CurrentState() != "Start Game"); ++frame) {
        world.Frames(1);
    }
    ASSERT_TRUE(onFloor());
    EXPECT_TRUE(Body().GetBool("Move"));
    EXPECT_EQ(Weapon().CurrentState(), "Run");
    EXPECT_EQ(Body().CurrentState(), "Run");
    platform::Transform& pistol = Find(std::string(WeaponRigPath) + "/Pistol").GetTransform();
    platform::Transform& leftHip = Find(std::string(BodyPath) + "/Pelvis/ThighL").GetTransform();
    // Local values are compared, so the hero's own travel along the route cannot pass for a sway
    // or a swing.
    const platform::Vec3 pistolBefore = pistol.LocalPosition();
    const platform::Quat hipBefore = leftHip.LocalRotation();
    world.Frames(10);
    EXPECT_NE(pistol.LocalPosition(), pistolBefore);
    EXPECT_NE(leftHip.LocalRotation(), hipBefore);
}

}  // namespace
