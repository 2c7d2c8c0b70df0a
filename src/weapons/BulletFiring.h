#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/FiringSystem.h"

namespace platform {
class ParticleEffect;
}

namespace game {

// Releases one or several bullets a shot, with a random spread when there are several. Bullets
// come from the hub's bullet provider; until the pools provide them a shot releases nothing.
class BulletFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<BulletFiring>& type);

private:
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
