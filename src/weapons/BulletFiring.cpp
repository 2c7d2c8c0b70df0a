/*
 * Turns one shot into _bulletCount requests to the hub and readies each bullet in a fixed order:
 * physics, activation, placement, settings, then Shoot. Shoot comes last because it takes the
 * bullet's forward axis from the placement, and the flight reads the scale settings as it begins.
 * The muzzle effect plays even when no bullet can be released.
 */
#include "weapons/BulletFiring.h"

#include <algorithm>

#include "flow/EventsManager.h"
#include "platform/data/NumberRange.h"
#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "weapons/BulletProjectile.h"

namespace game {

void BulletFiring::Reflect(platform::TypeBuilder<BulletFiring>& type) {
    constexpr platform::NumberRange Fraction = platform::NumberRange::Between(0.0, 1.0);
    type.Field("_bulletCount", &BulletFiring::_bulletCount)
        .Field("_shootForce", &BulletFiring::_shootForce)
        .Field("_spreadingAngle", &BulletFiring::_spreadingAngle)
        .Field("_startScale", &BulletFiring::_startScale, Fraction)
        .Field("_deathScale", &BulletFiring::_deathScale, Fraction)
        .Field("_defaultScaleThreshold", &BulletFiring::_defaultScaleThreshold, Fraction)
        .Field("_deathScaleThreshold", &BulletFiring::_deathScaleThreshold, Fraction)
        .Field("_shootEffect", &BulletFiring::_shootEffect);
}

void BulletFiring::FireLogic(platform::Vec3 direction) {
    if (_shootEffect != nullptr) {
        _shootEffect->Play();
    }
    if (Launcher() == nullptr || EventsManager::Instance == nullptr) {
        return;
    }
    const platform::Quat aim = platform::math::LookRotation(direction);
    const platform::Vec3 aimEuler = platform::math::ToEuler(aim);
    const platform::Vec3 muzzle = Launcher()->GetTransform().Position();
    for (int i = 0; i < _bulletCount; ++i) {
        // The cast gives null both for no bullet and for another kind of projectile; either costs
        // the shot just this one bullet.
        auto* bullet = dynamic_cast<BulletProjectile*>(EventsManager::Instance->CallBullet());
        if (bullet == nullptr) {
            continue;
        }
        // Made dynamic and solid while still off, the body is built once, as it flies, when the
        // object comes on; Shoot then finds its physics already on.
        bullet->PhysicsActivity(true);
        // Switching it on also marks it as taken: BulletPool counts inactive objects as free, so
        // the next pass of this loop is given a different bullet.
        bullet->Object().SetActive(true);
        bullet->GetTransform().SetPositionAndRotation(muzzle,
                                                      _bulletCount == 1 ? aim : SpreadRotation(aimEuler));
        bullet->SetProjectileSettings(ProjectileLifetime(), ProjectileImpactForce());
        bullet->SetScalesSettings(_startScale, _deathScale, _defaultScaleThreshold, _deathScaleThreshold);
        bullet->Shoot(_shootForce);
    }
}

platform::Quat BulletFiring::SpreadRotation(platform::Vec3 aimEuler) {
    platform::Random& random = GetEngine().GetRandom();
    const float a = random.Range(0.0f, 1.0f);
    // A wide pitch narrows the yaw: a = 0.8 caps b at 0.64, so a 5 degree spread allows 4 degrees
    // of pitch and 3.2 of yaw. Since a is at most 1, the cap stays at 0.44 or above and the clamp
    // bounds keep their order.
    const float b = std::clamp(random.Range(0.0f, 1.0f), 0.0f, 1.44f - a);
    const float pitchOffset = random.Range(-a * _spreadingAngle, a * _spreadingAngle);
    const float yawOffset = random.Range(-b * _spreadingAngle, b * _spreadingAngle);
    return platform::math::FromEuler({aimEuler.x + pitchOffset, aimEuler.y + yawOffset, aimEuler.z});
}

}  // namespace game
