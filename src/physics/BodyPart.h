#pragma once

#include "platform/core/Behaviour.h"

namespace game {

class Character;
class RagdollBone;

// A bone of a character that projectiles can hit. The character links its body parts to itself
// and their bones when it starts; until then a part belongs to nobody.
class BodyPart : public platform::Behaviour {
public:
    Character* SelfEntity() const { return _selfEntity; }
    RagdollBone* Bone() const { return _bone; }

    void SetSelfInfo(Character* character, RagdollBone* bone);

private:
    Character* _selfEntity = nullptr;
    RagdollBone* _bone = nullptr;
};

}  // namespace game
