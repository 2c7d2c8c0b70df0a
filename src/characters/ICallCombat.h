#pragma once

#include "platform/math/Math.h"

namespace game {

// A character that fights back: aims at the hero, then fires single shots.
class ICallCombat {
public:
    virtual ~ICallCombat() = default;

    virtual void CallFirefight() = 0;
    // targetPosition: the world point the shot is fired at.
    virtual void CallShoot(platform::Vec3 targetPosition) = 0;
};

}  // namespace game
