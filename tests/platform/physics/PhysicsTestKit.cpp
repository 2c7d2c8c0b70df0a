/*
 * Builds small physics scenes in code and advances them a known number of steps. A PhysicsScene
 * fixes the engine's step at construction and sizes each frame to match it, which is what lets
 * tests count steps exactly. Its helpers create objects in the active scene and hand back
 * references to them, while the behaviours here record contacts or push bodies as the steps run.
 */
#include "PhysicsTestKit.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace physics_testing {

void ContactRecorder::OnContactBegin(const platform::Collision& collision) {
    ++contacts;
    last = collision;
    // The log is optional and may be shared, in which case its lines show the order of callbacks
    // across several recorders.
    if (log != nullptr) {
        log->push_back(Object().Name() + ">" + collision.collider->Object().Name() + ":contact");
    }
}

void ContactRecorder::OnTriggerEnter(platform::Collider& other) {
    ++triggers;
    if (log != nullptr) {
        log->push_back(Object().Name() + ">" + other.Object().Name() + ":trigger");
    }
}

void Thruster::OnPhysicsStep() {
    // As a velocity change the push does not depend on mass: an acceleration of 10 at a step of
    // 0.02 adds 0.2 per step. The body must be set before the first step.
    body->AddForce(acceleration * GetTime().DeltaTime(), platform::ForceMode::VelocityChange);
}

PhysicsScene::PhysicsScene(float fixedStep, std::filesystem::path assets)
    : testing_support::TestEngine(std::move(assets)), _step(fixedStep) {
    // Replaces the step read from the settings file; Steps relies on it being equal to _step.
    engine->GetTime().SetFixedDeltaTime(fixedStep);
}

platform::SceneObject& PhysicsScene::At(const std::string& name, Vec3 position,
                                        platform::SceneObject* parent) {
    // Into the scene running now, which a test may have loaded over the empty one.
    platform::SceneObject& object = engine->Scenes().ActiveScene()->CreateObject(
        name, parent != nullptr ? &parent->GetTransform() : nullptr);
    // A world position, set after parenting, so a parent's own place and scale do not shift it.
    object.GetTransform().SetPosition(position);
    return object;
}

platform::BoxCollider& PhysicsScene::StaticBox(const std::string& name, Vec3 position, Vec3 size) {
    platform::SceneObject& object = At(name, position);
    object.GetTransform().SetLocalScale(size);
    // With no RigidBody the box stays static; the unit collider takes its size from the scale.
    return object.AddComponent<platform::BoxCollider>();
}

platform::RigidBody& PhysicsScene::Ball(const std::string& name, Vec3 position, float radius, float mass) {
    platform::SceneObject& object = At(name, position);
    auto& body = object.AddComponent<platform::RigidBody>();
    body.SetMass(mass);
    // The default sphere has radius 0.5, so a radius of 0.25 needs scale 0.5. Children inherit
    // that scale: a local offset of 0.5 becomes 0.25 in the world.
    object.GetTransform().SetLocalScale(Vec3(2.0f * radius));
    object.AddComponent<platform::SphereCollider>();
    return body;
}

platform::Component& PhysicsScene::AddAuthored(platform::SceneObject& object, const std::string& type,
                                               const platform::Json& fields) {
    // The type must be registered and each key in fields must name one of its fields, since
    // neither lookup is checked.
    const platform::TypeInfo& info = *engine->Types().Find(type);
    std::unique_ptr<platform::Component> component = info.create();
    platform::LoadErrors errors;
    platform::LoadContext context(engine->Types(), engine->Assets(), "test", errors);
    for (const auto& [name, value] : fields.items()) {
        info.FindField(name)->read(*component, value, context);
    }
    EXPECT_TRUE(errors.Empty()) << errors.Format();
    // Attached only after its fields are read, so the component joins the live object with its
    // authored values in place.
    return object.Attach(std::move(component), &info.name);
}

void PhysicsScene::Steps(int count) {
    Frames(count, _step);
}

void PhysicsScene::ScaledSteps(int count) {
    // Dividing by the scale cancels it: at scale 0.2 a step of 0.02 needs a frame of 0.1 seconds.
    // The scale must not be zero.
    Frames(count, static_cast<double>(_step) / static_cast<double>(engine->GetTime().TimeScale()));
}

}  // namespace physics_testing
