/*
 * Flies a bullet in a loop that adds velocity and adjusts its size once per physics step.
 * SetScalesSettings has to come before Shoot, because the start and death sizes are worked out
 * once, ahead of the loop. The flight ends in Retire, through the lifetime running out or through
 * a contact.
 */
#include "weapons/BulletProjectile.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/TrailRenderer.h"

namespace game {

void BulletProjectile::Reflect(platform::TypeBuilder<BulletProjectile>& type) {
    type.Field("_trail", &BulletProjectile::_trail);
}

void BulletProjectile::SetScalesSettings(float startScale, float deathScale, float defaultScaleThreshold,
                                         float deathScaleThreshold) {
    _startScale = startScale;
    _deathScale = deathScale;
    _defaultScaleThreshold = defaultScaleThreshold;
    _deathScaleThreshold = deathScaleThreshold;
}

void BulletProjectile::Shoot(float shootPower) {
    // A re-fired bullet keeps no streak from where it was before.
    if (_trail != nullptr) {
        _trail->Clear();
    }
    Launch(shootPower, 0.0f, GetTransform().Forward());
}

void BulletProjectile::OnContactBegin(const platform::Collision& collision) {
    // A contact that names no collider also ends the flight.
    if (collision.collider != nullptr && collision.collider->Object().Layer() == BodyPartLayer) {
        return;
    }
    Retire();
}

platform::Routine BulletProjectile::FlightProcess(float shootForce, float /*angularForce*/,
                                                  platform::Vec3 /*direction*/) {
    float timer = 0.0f;  // real seconds of flight
    // Both sizes are taken before the scale is changed; reading it after SetLocalScale would fold
    // the start factor into the death size.
    const platform::Vec3 startScale = GetTransform().LocalScale() * _startScale;
    const platform::Vec3 deathScale = GetTransform().LocalScale() * _deathScale;
    GetTransform().SetLocalScale(startScale);
    while (timer < Lifetime()) {
        co_await platform::NextPhysicsStep();
        // Real time: the bullet keeps its pace in slow motion.
        const float realDelta = GetEngine().GetTime().RealDeltaTime();
        timer += realDelta;
        if (SelfRB() != nullptr) {
            // The forward axis is read anew each step, so a bullet turned in flight is pushed
            // along its new heading. The push builds up: a force of 4000 over a 0.02 s step adds
            // 80 to the speed.
            SelfRB()->AddForce(GetTransform().Forward() * shootForce * realDelta,
                               platform::ForceMode::VelocityChange);
        }
        if (const auto scale = ScaleAt(timer / Lifetime(), startScale, deathScale)) {
            GetTransform().SetLocalScale(*scale);
        }
    }
    Retire();
}

// With thresholds 0.3 and 0.8, t = 0.15 is halfway through growth, 0.5 leaves the size alone and
// 0.9 is halfway through shrinking.
std::optional<platform::Vec3> BulletProjectile::ScaleAt(float t, platform::Vec3 startScale,
                                                        platform::Vec3 deathScale) const {
    // The strict comparison keeps a threshold of 0 from ever becoming the divisor.
    if (t < _defaultScaleThreshold) {
        return platform::math::Slerp(startScale, DefaultScale(), t / _defaultScaleThreshold);
    }
    if (t > _deathScaleThreshold) {
        // A threshold of 1 leaves no span: only a flight already over gets here, at its death size.
        const float span = 1.0f - _deathScaleThreshold;
        const float progress = span > 0.0f ? (t - _deathScaleThreshold) / span : 1.0f;
        // The last step can carry t past 1, so the progress is clamped to stop at the death size.
        return platform::math::Slerp(DefaultScale(), deathScale, std::clamp(progress, 0.0f, 1.0f));
    }
    return std::nullopt;
}

}  // namespace game
