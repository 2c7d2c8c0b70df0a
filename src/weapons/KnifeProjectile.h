#pragma once

#include "weapons/Projectile.h"

namespace game {

// A thrown knife: flies along the direction it was thrown in while spinning about its right axis.
class KnifeProjectile : public Projectile {
public:
    // throwPower: push per second along `direction`; angularPower: spin per second.
    void Throw(float throwPower, float angularPower, platform::Vec3 direction);

protected:
    // Pushes the knife along `direction` and spins it about its current right axis after every
    // physics step, with its angular speed uncapped; ends with the lifetime.
    platform::Routine FlightProcess(float throwPower, float angularPower, platform::Vec3 direction) override;
};

}  // namespace game
