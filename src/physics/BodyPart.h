#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/math/Math.h"

namespace platform {
struct Collision;
class SceneObject;
}  // namespace platform

namespace game {

class Character;
class Projectile;
class RagdollBone;

// A bone of a character that projectiles can hit. The character links its body parts to itself
// and their bones when it starts; until then a part belongs to nobody.
//
// A projectile that touches the part kills its character (once), leaves a hit effect at the contact
// point, sticks in the body or vanishes, and pushes the bone along its flight. Pellets of a spray
// strike the same way but never stick: they kill, leave a hit effect at their first contact of the
// step and each pushes the bone along its own flight. Anything else that touches the part (the
// floor, a prop, another bone) is ignored.
class BodyPart : public platform::Behaviour {
public:
    Character* SelfEntity() const { return _selfEntity; }
    RagdollBone* Bone() const { return _bone; }

    void SetSelfInfo(Character* character, RagdollBone* bone);

    // Makes room in the part's child list for what strikes attach to it (see AttachmentRoom).
    void OnStart() override;
    void OnContactBegin(const platform::Collision& collision) override;
    void OnParticleContact(platform::SceneObject& other) override;

private:
    void Kill();
    void ShowHitEffect(platform::Vec3 point, platform::Vec3 normal);
    // Whether the weapon in hand lets its projectiles stick: false without a roster or an answer.
    bool MayStick() const;
    // The projectile stays in the body at the size it showed, its physics off.
    void Stick(Projectile& projectile, platform::Vec3 point, platform::Vec3 normal);
    void Vanish(Projectile& projectile);
    // Makes `attached` a child of this part, at `point`, its forward axis along `forward`.
    void Attach(platform::SceneObject& attached, platform::Vec3 point, platform::Vec3 forward);

    Character* _selfEntity = nullptr;
    RagdollBone* _bone = nullptr;
    // The pellet contacts of one notification; kept to reuse its storage.
    std::vector<platform::ParticleCollisionEvent> _pelletContacts;
};

}  // namespace game
