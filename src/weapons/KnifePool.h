#pragma once

#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "weapons/ObjectsPool.h"
#include "weapons/Projectile.h"

namespace game {

// The pool of the level's knives: the provider of the hub's OnCallingKnife from its start on.
class KnifePool : public ObjectsPool<Projectile> {
public:
    static void Reflect(platform::TypeBuilder<KnifePool>& type);

protected:
    void Init() override;
    // Free: its object is off itself, or on but under an object that is off (a knife stuck in a body
    // that has been switched off).
    bool Condition(const Projectile& obj) const override;

private:
    platform::EventConnection _provider;
};

}  // namespace game
