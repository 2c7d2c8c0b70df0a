#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/ObjectsPool.h"
#include "weapons/Projectile.h"

namespace game {

// The pool of the level's knifes, served on the hub's OnCallingKnife once pooling is built.
class KnifePool : public ObjectsPool<Projectile> {
public:
    static void Reflect(platform::TypeBuilder<KnifePool>& type);
};

}  // namespace game
