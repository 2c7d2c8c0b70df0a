#pragma once

#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "weapons/ObjectsPool.h"
#include "weapons/Projectile.h"

namespace game {

// The pool of the level's bullets: the provider of the hub's OnCallingBullet from its start on.
class BulletPool : public ObjectsPool<Projectile> {
public:
    static void Reflect(platform::TypeBuilder<BulletPool>& type);

protected:
    void Init() override;
    // Free: its object is not active in the hierarchy (off itself, or under an object that is off).
    bool Condition(const Projectile& obj) const override;

private:
    platform::EventConnection _provider;
};

}  // namespace game
