#include "physics/BoxShatter.h"

#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "weapons/Projectile.h"

namespace game {

void BoxShatter::OnStart() {
    _rigidbody = Object().GetComponent<platform::RigidBody>();
}

// The push goes along the projectile's flight. A bullet handles the same contact by switching its
// physics off, and when its side is told first its velocity is gone by now: the direction it met the
// piece in is then the one both sides saw before the contact. A projectile that met the piece at
// rest gives no push.
void BoxShatter::OnContactBegin(const platform::Collision& collision) {
    if (_rigidbody == nullptr || collision.collider == nullptr) {
        return;
    }
    const auto* projectile = collision.collider->Object().GetComponent<Projectile>();
    if (projectile == nullptr) {
        return;
    }
    platform::Vec3 direction = projectile->FlightDirection();
    if (direction == platform::Vec3(0.0f)) {
        direction = platform::math::SafeNormalize(collision.relativeVelocity);
    }
    _rigidbody->AddForce(direction * projectile->ImpactForce(), platform::ForceMode::Impulse);
}

// The spray's collider force is each pellet's push, in newton seconds; a pellet without speed gives
// none. The line is written for every notification, pushed or not.
void BoxShatter::OnParticleContact(platform::SceneObject& other) {
    const auto* spray = other.GetComponent<platform::ParticleEffect>();
    if (spray == nullptr) {
        return;
    }
    spray->GetCollisionEvents(Object(), _collisionEvents);
    if (_rigidbody != nullptr) {
        for (const platform::ParticleCollisionEvent& pellet : _collisionEvents) {
            _rigidbody->AddForce(platform::math::SafeNormalize(pellet.velocity) * spray->ColliderForce(),
                                 platform::ForceMode::Impulse);
        }
    }
    GetEngine().GetLog().Info(PelletHitLine);
}

}  // namespace game
