#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/ObjectsPool.h"
#include "weapons/Projectile.h"

namespace game {

// The pool of the level's bullets, served on the hub's OnCallingBullet once pooling is built.
class BulletPool : public ObjectsPool<Projectile> {
public:
    static void Reflect(platform::TypeBuilder<BulletPool>& type);
};

}  // namespace game
