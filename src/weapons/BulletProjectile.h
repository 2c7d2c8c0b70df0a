#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/Projectile.h"

namespace platform {
class TrailRenderer;
}

namespace game {

// A bullet: flies along its own forward axis and changes its size over its lifetime, from a start
// factor of its default scale up to the default and, near the end, toward a death factor.
class BulletProjectile : public Projectile {
public:
    static void Reflect(platform::TypeBuilder<BulletProjectile>& type);

    // Factors of the default scale, and fractions of the lifetime, all from 0 to 1.
    void SetScalesSettings(float startScale, float deathScale, float defaultScaleThreshold,
                           float deathScaleThreshold);
    // shootPower: the push per second along the bullet's forward axis, as placed by the firing system.
    void Shoot(float shootPower);

private:
    platform::TrailRenderer* _trail = nullptr;
    float _startScale = 1.0f;
    float _deathScale = 1.0f;
    float _defaultScaleThreshold = 0.0f;
    float _deathScaleThreshold = 1.0f;
};

}  // namespace game
