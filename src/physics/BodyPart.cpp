#include "physics/BodyPart.h"

namespace game {

void BodyPart::SetSelfInfo(Character* character, RagdollBone* bone) {
    _selfEntity = character;
    _bone = bone;
}

}  // namespace game
