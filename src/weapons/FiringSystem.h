#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

// The part of a weapon that turns a request to fire in a direction into projectiles or pellets.
// Abstract: each kind releases its own. A shot that finds no hub or no free object skips it.
class FiringSystem : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<FiringSystem>& type);

    ~FiringSystem() override = 0;

    bool AttachableProjectiles() const { return _attachableProjectiles; }
    // The muzzle: projectiles start at its world position and callers aim from there; may be null.
    platform::SceneObject* Launcher() const { return _launcher; }

    // direction: a unit vector in world space, or zero when the aim point sits on the launcher.
    void Fire(platform::Vec3 direction) { FireLogic(direction); }

protected:
    virtual void FireLogic(platform::Vec3 /*direction*/) {}

    float ProjectileLifetime() const { return _projectileLifetime; }
    float ProjectileImpactForce() const { return _projectileImpactForce; }

private:
    bool _attachableProjectiles = false;
    float _projectileLifetime = 5.0f;       // seconds
    float _projectileImpactForce = 100.0f;  // impulse given to a hit body part
    platform::SceneObject* _launcher = nullptr;
};

}  // namespace game
