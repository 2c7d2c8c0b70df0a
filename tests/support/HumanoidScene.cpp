/*
 * Writes a scene as JSON text, loads it into a game engine and gives tests handles to the
 * character, its bones and its projectiles. The constructor registers the dummy's type before
 * loading, because the text names it, and then looks up the body and the character. Fire uses up
 * the projectiles in order through a counter that is never reset, so one scene gives ShotCount
 * shots, and RunUntilDeath advances the frames in which they fly.
 */
#include "support/HumanoidScene.h"

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "weapons/Projectile.h"

namespace testing_support {

namespace {

// Small, light, free of gravity: a projectile switches itself off until it is fired.
std::string Shots(const std::string& kind) {
    // Each entry starts with a comma, so the text can only follow another object in the list. The
    // id lets a shot's component refer to its own parts, as "#shot0:RigidBody" does in the first
    // one.
    std::string shots;
    for (int i = 0; i < HumanoidScene::ShotCount; ++i) {
        const std::string id = "shot" + std::to_string(i);
        shots += R"(, {"name": "Shot )" + std::to_string(i) + R"(", "id": ")" + id + R"(", "components": [
            {"type": "RigidBody", "_mass": 0.05, "_useGravity": false},
            {"type": "SphereCollider", "_radius": 0.03},
            {"type": ")" + kind + R"(", "_rigidbody": "#)" + id + R"(:RigidBody", "_collider": "#)" + id +
                 R"(:SphereCollider"}]})";
    }
    return shots;
}

}  // namespace

// The extra objects are pasted in after the shots as they are, so the text must be empty or begin
// with a comma.
HumanoidScene::HumanoidScene(const std::string& extraObjects, const std::string& shotKind) {
    world.engine->Types().Register<HumanoidDummy, game::Character>("HumanoidDummy");
    scene = &world.LoadObjects(R"(
        {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20],
         "components": [{"type": "BoxCollider"}]},
        {"name": "Dummy", "id": "dummy",
         "components": [{"type": "HumanoidDummy", "_ragdoll": "#dummy/Body:RagdollController"}],
         "children": [{"template": "templates/Humanoid.json", "name": "Body"}]})" +
                               Shots(shotKind) + extraObjects);
    body = scene->Find("Dummy/Body");
    character = scene->Find("Dummy")->GetComponent<HumanoidDummy>();
}

platform::SceneObject& HumanoidScene::Bone(const std::string& path) const {
    platform::Transform* bone = body->GetTransform().Find(path);
    EXPECT_NE(bone, nullptr) << "no bone " << path;
    return bone->Object();
}

platform::RigidBody& HumanoidScene::Body(const std::string& path) const {
    return *Bone(path).GetComponent<platform::RigidBody>();
}

game::Projectile& HumanoidScene::Fire(platform::Vec3 from, platform::Vec3 velocity, float impactForce) {
    EXPECT_LT(_projectiles, ShotCount) << "the scene holds " << ShotCount << " projectiles";
    platform::SceneObject& shot = *scene->Find("Shot " + std::to_string(_projectiles++));
    // The pose is set while the shot is still switched off, so that it appears at its starting
    // point.
    shot.GetTransform().SetPosition(from);
    shot.GetTransform().SetRotation(platform::math::LookRotation(velocity));
    shot.SetActive(true);
    auto& projectile = *shot.GetComponent<game::Projectile>();
    projectile.SetProjectileSettings(2.0f, impactForce);
    projectile.PhysicsActivity(true);
    shot.GetComponent<platform::RigidBody>()->SetVelocity(velocity);
    return projectile;
}

bool HumanoidScene::RunUntilDeath(double seconds) {
    // The time is cut to whole frames: 0.5 s gives 30, 0.01 s gives none. Death is checked before
    // each frame, so a character already dead runs no more.
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !character->IsDead(); ++frame) {
        world.Frames(1);
    }
    return character->IsDead();
}

}  // namespace testing_support
