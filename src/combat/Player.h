#pragma once

#include "characters/Character.h"
#include "platform/math/Math.h"

namespace game {

// The hero's own character. Its third-person body is the object of its ragdoll: hidden while the
// hero runs, shown as the combat body that the enemies' return fire aims at.
class Player : public Character {
public:
    // Shows the body as the target of the return fire.
    void ActivateCombatBody();
    // The body's world position, where the return fire aims.
    platform::Vec3 GetBodyPlace();
};

}  // namespace game
