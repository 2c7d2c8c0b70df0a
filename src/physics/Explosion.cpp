#include "physics/Explosion.h"

#include "characters/Character.h"
#include "physics/BodyPart.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/io/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace game {

namespace {

// A plain blast lifts what it throws as if it went off one unit lower; pieces fly straight out.
constexpr float LiftingModifier = 1.0f;

}  // namespace

void Explosion::Reflect(platform::TypeBuilder<Explosion>& type) {
    type.Field("_effect", &Explosion::_effect);
}

void Explosion::Explode(float radius, float force, platform::Vec3 position) {
    if (_effect != nullptr) {
        _effect->Play();
    }
    GetTransform().SetPosition(position);
    auto* physics = GetEngine().Service<platform::PhysicsWorld>();
    if (physics == nullptr) {
        return;
    }
    physics->OverlapSphere(GetTransform().Position(), radius, platform::LayerMask::All(), _found);
    // Deaths below switch ragdolls to dynamic but never run another blast, so the list stays as found.
    for (platform::Collider* collider : _found) {
        Blast(*collider, radius, force);
    }
}

// A character dies before its bones are pushed, so that its ragdoll is dynamic and takes the push.
void Explosion::Blast(platform::Collider& collider, float radius, float force) {
    platform::RigidBody* body = collider.AttachedRigidBody();
    if (body == nullptr) {
        return;
    }
    if (const auto* part = collider.Object().GetComponent<BodyPart>()) {
        Character* character = part->SelfEntity();
        if (character != nullptr && !character->IsDead()) {
            character->Die();
        }
    }
    platform::SceneObject& bodyObject = body->Object();
    if (bodyObject.CompareTag(ShatterTag)) {
        Shatter(*body, radius, force);
    } else if (bodyObject.Layer() != UntouchedLayer) {
        body->AddExplosionForce(force, GetTransform().Position(), radius, LiftingModifier,
                                platform::ForceMode::Impulse);
    }
}

// The spin is the Euler angles of a random rotation taken as a torque impulse: each axis gets up to
// 360 newton metre seconds, which the body's own angular speed cap then bounds.
void Explosion::Shatter(platform::RigidBody& body, float radius, float force) {
    body.AddExplosionForce(force, GetTransform().Position(), radius, 0.0f, platform::ForceMode::Impulse);
    const platform::Vec3 spin = platform::math::ToEuler(GetEngine().GetRandom().Rotation());
    body.AddTorque(spin, platform::ForceMode::Impulse);
}

}  // namespace game
