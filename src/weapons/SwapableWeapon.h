#pragma once

#include "platform/core/Behaviour.h"

namespace game {

// One weapon of the hero's roster, chosen in the weapon menu and announced on the hub.
class SwapableWeapon : public platform::Behaviour {};

}  // namespace game
