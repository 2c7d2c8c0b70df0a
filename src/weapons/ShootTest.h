#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class FiringSystem;

// A test rig for weapons: fires its firing system along its own object's forward axis in every
// frame in which its key went down (D unless authored), without the tap and animation chain of the
// hero. Several rigs, each with its own key, make a firing range.
class ShootTest : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<ShootTest>& type);

    void OnFrame() override;

private:
    // When the level's roster holds a weapon with this rig's firing system, that weapon becomes the
    // only active one before the shot, so that whether the shot's projectiles stick in bodies is
    // its own weapon's answer. A rig outside the roster leaves it as it is.
    void TakeInHand() const;

    FiringSystem* _fs = nullptr;
    std::string _key = "D";  // a key name as input scripts write them ("D", "7", "Space")
};

}  // namespace game
