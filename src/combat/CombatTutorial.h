#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

class PlayerAttackController;

// The first level's hint for its first combat phase: a text and an animated tutorial element,
// shown when the phase begins and hidden when it ends or when the level is lost. It arms itself at
// start only on level 1 of a run through the level manager, and disarms itself for good the first
// time it hides, so no later phase of the scene shows it again.
class CombatTutorial : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<CombatTutorial>& type);

    void OnStart() override;

    void EnableTutorial();
    void DisableTutorial();
    // Heard on the hub at defeat; delay (real seconds before the end screens) is not used here.
    void DefeatDisableTutorial(float delay);

private:
    platform::AnimationController* _combatTutorial = nullptr;
    platform::SceneObject* _text = nullptr;
    PlayerAttackController* _attackController = nullptr;
    platform::EventConnection _combatStart;
    platform::EventConnection _combatEnd;
    platform::EventConnection _defeat;
};

}  // namespace game
