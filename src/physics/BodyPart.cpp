#include "physics/BodyPart.h"

#include <cmath>

#include "characters/Character.h"
#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "physics/RagdollBone.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "weapons/BulletProjectile.h"
#include "weapons/KnifeProjectile.h"
#include "weapons/Projectile.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

namespace {

// The object that touched: the other side's body, or its collider's object when it has none.
platform::SceneObject& OtherObject(const platform::Collision& collision) {
    return collision.rigidBody != nullptr ? collision.rigidBody->Object() : collision.collider->Object();
}

// Divides size by scale where the scale can be divided by; a degenerate axis keeps the size.
float Unscaled(float size, float scale) {
    return std::abs(scale) > 1e-6f ? size / scale : size;
}

// Hit effects stay under the part they last struck until a later hit takes them elsewhere, and
// stuck projectiles stay for good: in a long fight a part carries a pile of them. Room for this many
// beside its own children keeps attaching them from allocating during play; a deeper pile grows the
// list as usual.
constexpr std::size_t AttachmentRoom = 16;

}  // namespace

void BodyPart::OnStart() {
    platform::Transform& transform = GetTransform();
    transform.ReserveChildren(transform.Children().size() + AttachmentRoom);
}

void BodyPart::SetSelfInfo(Character* character, RagdollBone* bone) {
    _selfEntity = character;
    _bone = bone;
}

void BodyPart::OnContactBegin(const platform::Collision& collision) {
    if (collision.collider == nullptr) {
        return;
    }
    auto* projectile = OtherObject(collision).GetComponent<Projectile>();
    if (projectile == nullptr) {
        return;
    }
    // Read before the projectile's physics is switched off: the direction it struck in.
    const platform::Vec3 direction = projectile->FlightDirection();
    Kill();
    const platform::ContactPoint* contact = collision.contactCount > 0 ? &collision.contacts[0] : nullptr;
    const platform::Vec3 point = contact != nullptr ? contact->point : GetTransform().Position();
    const platform::Vec3 normal = contact != nullptr ? contact->normal : -direction;
    ShowHitEffect(point, normal);
    if (MayStick()) {
        Stick(*projectile, point, normal);
    } else {
        Vanish(*projectile);
    }
    if (_bone != nullptr) {
        _bone->PushBone(projectile->ImpactForce(), direction);
    }
}

// The spray's collider force is each pellet's push (newton seconds); a pellet without speed gives none.
void BodyPart::OnParticleContact(platform::SceneObject& other) {
    const auto* spray = other.GetComponent<platform::ParticleEffect>();
    if (spray == nullptr || spray->GetCollisionEvents(Object(), _pelletContacts) == 0) {
        return;
    }
    Kill();
    ShowHitEffect(_pelletContacts.front().intersection, _pelletContacts.front().normal);
    if (_bone == nullptr) {
        return;
    }
    for (const platform::ParticleCollisionEvent& pellet : _pelletContacts) {
        const float speed = glm::length(pellet.velocity);
        if (speed > 0.0f) {
            _bone->PushBone(spray->ColliderForce(), pellet.velocity / speed);
        }
    }
}

// Dying switches the ragdoll on first, so the bone is dynamic for the push that follows.
void BodyPart::Kill() {
    if (_selfEntity != nullptr && !_selfEntity->IsDead()) {
        _selfEntity->Die();
    }
}

void BodyPart::ShowHitEffect(platform::Vec3 point, platform::Vec3 normal) {
    if (EventsManager::Instance == nullptr) {
        return;
    }
    platform::ParticleEffect* effect = EventsManager::Instance->CallHitEffect();
    if (effect == nullptr) {
        return;
    }
    effect->Object().SetActive(true);
    Attach(effect->Object(), point, normal);
    effect->Play();
}

bool BodyPart::MayStick() const {
    // Nothing ever sticks in the hero, whatever the hero's own weapon allows.
    if (dynamic_cast<const Player*>(_selfEntity) != nullptr) {
        return false;
    }
    return SwapableWeaponStorage::Instance != nullptr &&
           SwapableWeaponStorage::Instance->OnCheckProjectileAttachability.HasSubscribers() &&
           SwapableWeaponStorage::Instance->ProjectileAttachability();
}

void BodyPart::Stick(Projectile& projectile, platform::Vec3 point, platform::Vec3 normal) {
    const bool knife = dynamic_cast<KnifeProjectile*>(&projectile) != nullptr;
    platform::Transform& transform = projectile.GetTransform();
    // A knife shows at twice the size it flew at; a bullet at the size its flight had grown it to.
    const platform::Vec3 size = transform.LocalScale() * (knife ? 2.0f : 1.0f);
    if (projectile.Flight() != nullptr) {
        projectile.Flight()->Stop();
    }
    projectile.PhysicsActivity(false);
    if (knife) {
        Attach(projectile.Object(), point, -normal);
    } else if (dynamic_cast<BulletProjectile*>(&projectile) != nullptr) {
        Attach(projectile.Object(), point, normal);
    }
    transform.SetLocalScale(platform::Vec3(1.0f));
    const platform::Vec3 world = transform.LossyScale();
    transform.SetLocalScale(
        {Unscaled(size.x, world.x), Unscaled(size.y, world.y), Unscaled(size.z, world.z)});
}

void BodyPart::Vanish(Projectile& projectile) {
    if (projectile.Flight() != nullptr) {
        projectile.Flight()->Stop();
    }
    // Switched off first: the body leaves the world once rather than being rebuilt on its way out.
    projectile.Object().SetActive(false);
    projectile.PhysicsActivity(false);
}

void BodyPart::Attach(platform::SceneObject& attached, platform::Vec3 point, platform::Vec3 forward) {
    platform::Transform& transform = attached.GetTransform();
    transform.SetParent(&GetTransform(), true);
    transform.SetPositionAndRotation(point, platform::math::LookRotation(forward));
}

}  // namespace game
