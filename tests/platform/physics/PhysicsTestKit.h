#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestEngine.h"

namespace physics_testing {

using platform::Vec3;

// Writes every contact begin and trigger entry it receives to a shared log as
// "receiver>other:contact" or "receiver>other:trigger", and keeps the last collision.
class ContactRecorder : public platform::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    platform::Collision last;
    int contacts = 0;
    int triggers = 0;

    void OnContactBegin(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider& other) override;
};

// Adds a velocity change of `acceleration` × the step at every physics step, as gameplay drives
// projectiles.
class Thruster : public platform::Behaviour {
public:
    platform::RigidBody* body = nullptr;
    Vec3 acceleration{0.0f};

    void OnPhysicsStep() override;
};

// A running empty scene with the physics world, stepped one fixed step per frame.
class PhysicsScene : public testing_support::TestEngine {
public:
    explicit PhysicsScene(float fixedStep = 0.02f, std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS);

    platform::PhysicsWorld& World() { return platform::Physics(*engine); }
    platform::SceneObject& At(const std::string& name, Vec3 position,
                              platform::SceneObject* parent = nullptr);
    // A static box, a dynamic ball and a dynamic body with a capsule, for short scene set-ups.
    platform::BoxCollider& StaticBox(const std::string& name, Vec3 position, Vec3 size);
    platform::RigidBody& Ball(const std::string& name, Vec3 position, float radius = 0.5f, float mass = 1.0f);
    // A component of a registered type with authored fields read from `fields`, added to a live object.
    platform::Component& AddAuthored(platform::SceneObject& object, const std::string& type,
                                     const platform::Json& fields);
    // Runs `count` frames of exactly one physics step each.
    void Steps(int count);
    // The same at the time scale in force: each frame lasts the real time one step stands for.
    void ScaledSteps(int count);
    float Step() const { return _step; }

private:
    float _step;
};

}  // namespace physics_testing
