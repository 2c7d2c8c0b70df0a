#pragma once

#include "characters/Target.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class RagdollController;

// A target with a body: animated while alive, a physical ragdoll from its death on. The kinds of
// character (the hero, enemies, hostages) derive from it.
class Character : public Target {
public:
    static void Reflect(platform::TypeBuilder<Character>& type);

    ~Character() override = 0;

    void Die() override;

protected:
    void Init() override;

    // For the kinds that show, hide or move the body the ragdoll belongs to.
    RagdollController* Ragdoll() const { return _ragdoll; }

private:
    // Hands each bone's body part this character, so that a hit on the part kills it.
    void IntroduceBodyParts();
    void ActivateRagdoll();

    // The character's ragdoll: its animation controller and its bones. A character without one has
    // no bones to tag and nothing to switch.
    RagdollController* _ragdoll = nullptr;
};

}  // namespace game
