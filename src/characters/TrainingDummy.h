#pragma once

#include "characters/Character.h"

namespace game {

// A character with no behaviour of its own: it stands in its body's idle pose until a hit on one
// of its body parts kills it, and then falls as a ragdoll. The firing range is made of these.
class TrainingDummy : public Character {};

}  // namespace game
