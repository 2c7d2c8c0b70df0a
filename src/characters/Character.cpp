#include "characters/Character.h"

namespace game {

Character::~Character() = default;

void Character::Die() {
    Target::Die();
    ActivateRagdoll();
}

void Character::Init() {
    IntroduceBodyParts();
}

// Both steps go through the ragdoll (its bones, its switch to physical bodies), whose members come
// with its declaration in the physical world; a character without a ragdoll skips them.
void Character::IntroduceBodyParts() {
    if (_ragdoll == nullptr) {
        return;
    }
}

void Character::ActivateRagdoll() {
    if (_ragdoll == nullptr) {
        return;
    }
}

}  // namespace game
