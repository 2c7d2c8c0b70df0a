#include "weapons/BulletFiring.h"

#include "platform/data/NumberRange.h"
#include "platform/fx/ParticleEffect.h"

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

}  // namespace game
