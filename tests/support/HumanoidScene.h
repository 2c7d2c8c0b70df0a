#pragma once

#include <string>

#include "characters/Character.h"
#include "support/GameTestEngine.h"

#include "platform/math/Math.h"

namespace platform {
class RigidBody;
class SceneObject;
}  // namespace platform

namespace game {
class Projectile;
}

namespace testing_support {

// The smallest character: the humanoid template's users add their own kind in its place.
class HumanoidDummy : public game::Character {
public:
    void Die() override {
        ++deaths;
        Character::Die();
    }
    int deaths = 0;
};

// A running scene with a floor (its top at y = 0) and one character "Dummy" standing at the origin,
// its body the humanoid template placed as its child "Body", its ragdoll wired as the template's
// notes say, and ShotCount projectiles of one kind: free spheres, switched off until fired.
struct HumanoidScene {
    static constexpr int ShotCount = 3;

    explicit HumanoidScene(const std::string& extraObjects = "", const std::string& shotKind = "Projectile");

    // Below the body's root, e.g. "Pelvis/Spine/Chest".
    platform::SceneObject& Bone(const std::string& path) const;
    platform::RigidBody& Body(const std::string& path) const;
    // The next projectile of the scene, sent from `from` at `velocity` (world units per second); its hit pushes a bone
    // with `impactForce` newton seconds.
    game::Projectile& Fire(platform::Vec3 from, platform::Vec3 velocity, float impactForce);
    // Runs frames of 1/60 s until the character has died or `seconds` have passed; true if it died.
    bool RunUntilDeath(double seconds);

    GameTestEngine world;
    platform::Scene* scene = nullptr;
    platform::SceneObject* body = nullptr;
    HumanoidDummy* character = nullptr;

private:
    int _projectiles = 0;
};

}  // namespace testing_support
