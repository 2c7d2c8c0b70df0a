#pragma once

#include "characters/Target.h"

namespace game {

class RagdollController;

// A target with a body: animated while alive, a physical ragdoll from its death on. The kinds of
// character (the hero, enemies, hostages) derive from it.
class Character : public Target {
public:
    ~Character() override = 0;

    void Die() override;

protected:
    void Init() override;

private:
    // Hands each bone's body part this character, so that a hit on the part kills it.
    void IntroduceBodyParts();
    void ActivateRagdoll();

    // The character's ragdoll: its animation controller and its bones. Empty until the physical
    // world's ragdoll is declared; a character without one has no bones to tag and nothing to switch.
    RagdollController* _ragdoll = nullptr;
};

}  // namespace game
