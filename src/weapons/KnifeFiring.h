#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/FiringSystem.h"

namespace game {

// Throws one spinning knife a shot from the launcher, along the launcher's forward axis whatever
// direction it is asked for. Knives come from the hub's knife provider; a shot without a launcher,
// a hub or a knife throws nothing.
class KnifeFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<KnifeFiring>& type);

protected:
    void FireLogic(platform::Vec3 direction) override;

private:
    float _throwForce = 0.0f;    // handed to the knife's Throw as its push per second
    float _angularForce = 0.0f;  // handed to the knife's Throw as its spin per second
};

}  // namespace game
