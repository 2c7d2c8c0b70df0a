#include "weapons/Projectile.h"

#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace game {

void Projectile::Reflect(platform::TypeBuilder<Projectile>& type) {
    type.Field("_rigidbody", &Projectile::_rigidbody)
        .Field("_collider", &Projectile::_collider)
        .Property("ImpactForce", &Projectile::ImpactForce);
}

platform::Vec3 Projectile::FlightDirection() const {
    return _rigidbody != nullptr ? platform::math::SafeNormalize(_rigidbody->Velocity())
                                 : platform::Vec3(0.0f);
}

void Projectile::SetProjectileSettings(float lifetime, float pushForce) {
    _lifetime = lifetime;
    _impactForce = pushForce;
}

void Projectile::PhysicsActivity(bool value) {
    if (value) {
        if (_rigidbody != nullptr) {
            _rigidbody->SetKinematic(false);
        }
        if (_collider != nullptr) {
            _collider->SetTrigger(false);
        }
        if (_rigidbody != nullptr) {
            _rigidbody->SetDetectionMode(platform::CollisionDetectionMode::ContinuousDynamic);
        }
        return;
    }
    if (_rigidbody != nullptr) {
        _rigidbody->SetDetectionMode(platform::CollisionDetectionMode::Discrete);
        _rigidbody->SetKinematic(true);
    }
    if (_collider != nullptr) {
        _collider->SetTrigger(true);
    }
}

void Projectile::OnCreate() {
    Init();
}

void Projectile::Init() {
    _flight = std::make_unique<FlightHandle>(*this, &Projectile::FlightProcess, "FlightProcess");
    _defaultParent = GetTransform().Parent();
    _defaultScale = GetTransform().LocalScale();
    Object().SetActive(false);
}

platform::Routine Projectile::FlightProcess(float /*pushForce*/, float /*angularForce*/,
                                            platform::Vec3 /*direction*/) {
    co_await platform::NextFrame();
}

void Projectile::Launch(float pushForce, float angularForce, platform::Vec3 direction) {
    // A projectile whose object was never active was never made ready: it has no flight to start.
    if (_flight == nullptr) {
        return;
    }
    GetTransform().SetParent(_defaultParent, true);
    GetTransform().SetLocalScale(_defaultScale);
    PhysicsActivity(true);
    _flight->Start(pushForce, angularForce, direction);
}

void Projectile::Retire() {
    // Switched off first, the body leaves the world once and takes its resting settings outside it,
    // instead of being rebuilt twice (kinematic, then trigger) just before it leaves.
    Object().SetActive(false);
    PhysicsActivity(false);
}

}  // namespace game
