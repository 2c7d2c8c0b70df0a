#pragma once

#include <optional>

#include "platform/data/TypeRegistry.h"
#include "weapons/Projectile.h"

namespace platform {
class TrailRenderer;
struct Collision;
}  // namespace platform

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

    // Anything outside the body-part layer ends the flight; a body part decides for itself.
    void OnContactBegin(const platform::Collision& collision) override;

    // The layer of the bones that carry body parts.
    static constexpr int BodyPartLayer = 10;

protected:
    // Pushes the bullet along its own forward axis after every physics step and sizes it by the
    // fraction of its lifetime spent; ends with the lifetime.
    platform::Routine FlightProcess(float shootForce, float angularForce, platform::Vec3 direction) override;

private:
    // The local scale at `t`, the fraction of the lifetime spent; nullopt keeps the current one.
    std::optional<platform::Vec3> ScaleAt(float t, platform::Vec3 startScale,
                                          platform::Vec3 deathScale) const;

    platform::TrailRenderer* _trail = nullptr;
    float _startScale = 1.0f;
    float _deathScale = 1.0f;
    float _defaultScaleThreshold = 0.0f;
    float _deathScaleThreshold = 1.0f;
};

}  // namespace game
