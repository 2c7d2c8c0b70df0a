#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/FiringSystem.h"

namespace platform {
class ParticleEffect;
}  // namespace platform

namespace game {

// Releases one or several bullets a shot from the launcher, with a random spread when there are
// several, and plays the muzzle effect. Bullets come from the hub's bullet provider; a shot without
// a launcher, a hub or a bullet skips the bullets it cannot have.
class BulletFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<BulletFiring>& type);

protected:
    void FireLogic(platform::Vec3 direction) override;

private:
    // The aim of one bullet of a multi-bullet shot: offsets of pitch and yaw up to the spreading
    // angle each, whose relative extents never add up to more than 1.44 (the square's corners cut).
    platform::Quat SpreadRotation(platform::Vec3 aimEuler);

    int _bulletCount = 1;
    float _shootForce = 4000.0f;   // handed to each bullet's Shoot as its push per second
    float _spreadingAngle = 5.0f;  // degrees, the largest offset per axis of a multi-bullet shot
    // Fractions of the bullet's default scale (at launch, at the end of its life) and of its
    // lifetime (growth ends, shrinking begins); all from 0 to 1.
    float _startScale = 0.0f;
    float _deathScale = 0.0f;
    float _defaultScaleThreshold = 0.3f;
    float _deathScaleThreshold = 0.8f;
    platform::ParticleEffect* _shootEffect = nullptr;
};

}  // namespace game
