/*
 * Adds speed and spin to a thrown knife at each physics step until its lifetime is spent, then
 * retires it.
 */
#include "weapons/KnifeProjectile.h"

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/physics/RigidBody.h"

namespace game {

void KnifeProjectile::Throw(float throwPower, float angularPower, platform::Vec3 direction) {
    Launch(throwPower, angularPower, direction);
}

platform::Routine KnifeProjectile::FlightProcess(float throwPower, float angularPower,
                                                 platform::Vec3 direction) {
    float timer = 0.0f;  // real seconds of flight
    if (SelfRB() != nullptr) {
        // A cap on angular speed would stop the spin from building up over the steps.
        SelfRB()->SetMaxAngularVelocity(std::numeric_limits<float>::max());
    }
    while (timer < Lifetime()) {
        co_await platform::NextPhysicsStep();
        // Real time: the knife keeps its pace in slow motion.
        const float realDelta = GetEngine().GetTime().RealDeltaTime();
        timer += realDelta;
        if (SelfRB() != nullptr) {
            // The push keeps the direction of the throw, since the knife's own axes turn with the
            // spin. A throwPower of 50 over a 0.02 s step adds 1 along a unit direction.
            SelfRB()->AddForce(direction * throwPower * realDelta, platform::ForceMode::VelocityChange);
            SelfRB()->AddTorque(GetTransform().Right() * angularPower * realDelta,
                                platform::ForceMode::VelocityChange);
        }
    }
    Retire();
}

}  // namespace game
