#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class Collider;
class RigidBody;
}  // namespace platform

namespace game {

// A physical projectile (a bullet or a thrown knife), pooled and reused: it records its pool
// parent and scale at creation and switches itself off, ready and free before its first use. A
// firing system places it, hands it its settings and sends it off; its flight runs as a routine of
// its own kind, which body parts stop through the Flight handle.
class Projectile : public platform::Behaviour {
public:
    // (push per second, spin per second, world direction)
    using FlightHandle = CustomCoroutine<float, float, platform::Vec3>;

    static void Reflect(platform::TypeBuilder<Projectile>& type);

    FlightHandle* Flight() const { return _flight.get(); }
    platform::RigidBody* SelfRB() const { return _rigidbody; }
    float ImpactForce() const { return _impactForce; }
    // The unit direction of the body's velocity; zero at rest or without a body.
    platform::Vec3 FlightDirection() const;

    // lifetime: seconds of flight; pushForce: the impulse a hit gives a body part.
    void SetProjectileSettings(float lifetime, float pushForce);
    // On: a dynamic, solid body with continuous collision detection. Off: a kinematic trigger.
    void PhysicsActivity(bool value);

    void OnCreate() override;

protected:
    virtual void Init();
    // The flight of this kind; the base moves nothing and ends after one frame.
    virtual platform::Routine FlightProcess(float pushForce, float angularForce, platform::Vec3 direction);

    // Back under the pool's object at the default scale, physics on, the flight started.
    void Launch(float pushForce, float angularForce, platform::Vec3 direction);
    // The end of a flight: physics off and the object switched off, free in its pool again.
    void Retire();

    float Lifetime() const { return _lifetime; }
    platform::Vec3 DefaultScale() const { return _defaultScale; }

private:
    platform::RigidBody* _rigidbody = nullptr;
    platform::Collider* _collider = nullptr;
    float _lifetime = 0.0f;  // seconds
    float _impactForce = 0.0f;
    platform::Transform* _defaultParent = nullptr;
    platform::Vec3 _defaultScale{1.0f};
    std::unique_ptr<FlightHandle> _flight;
};

}  // namespace game
