#pragma once

#include "platform/data/TypeRegistry.h"
#include "weapons/FiringSystem.h"

namespace game {

// Throws one spinning knife a shot along its launcher's forward axis. Knives come from the hub's
// knife provider; until the pools provide them a shot throws nothing.
class KnifeFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<KnifeFiring>& type);

private:
    float _throwForce = 0.0f;    // handed to the knife's Throw as its push per second
    float _angularForce = 0.0f;  // handed to the knife's Throw as its spin per second
};

}  // namespace game
