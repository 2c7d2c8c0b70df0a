#include "characters/Character.h"

#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"

namespace game {

void Character::Reflect(platform::TypeBuilder<Character>& type) {
    type.Field("_ragdoll", &Character::_ragdoll);
}

Character::~Character() = default;

void Character::Die() {
    Target::Die();
    ActivateRagdoll();
}

void Character::Init() {
    IntroduceBodyParts();
}

// A bone without a body part takes no hits; a character whose bones carry none is never killed by
// a projectile.
void Character::IntroduceBodyParts() {
    if (_ragdoll == nullptr) {
        return;
    }
    for (RagdollBone* bone : _ragdoll->RagdollBones()) {
        if (bone == nullptr) {
            continue;
        }
        if (BodyPart* part = bone->Object().GetComponent<BodyPart>()) {
            part->SetSelfInfo(this, bone);
        }
    }
}

void Character::ActivateRagdoll() {
    if (_ragdoll != nullptr) {
        _ragdoll->SetRagdollActive(true);
    }
}

}  // namespace game
