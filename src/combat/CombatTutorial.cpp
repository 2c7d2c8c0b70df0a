/*
 * Shows a hint during the first level's combat by listening to the attack controller and the
 * events hub. OnStart makes the subscriptions, EnableTutorial answers the start of combat, and
 * both the end of combat and defeat lead to DisableTutorial, which drops all three.
 */
#include "combat/CombatTutorial.h"

#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/engine/Engine.h"

namespace game {

void CombatTutorial::Reflect(platform::TypeBuilder<CombatTutorial>& type) {
    type.Field("_combatTutorial", &CombatTutorial::_combatTutorial).Field("_text", &CombatTutorial::_text);
}

void CombatTutorial::OnStart() {
    // Returning here leaves the connections unmade, so on other levels, or without a level
    // manager, no event reaches the tutorial.
    if (LevelManager::Instance == nullptr || LevelManager::Instance->CurrentLevel() != 1) {
        return;
    }
    _attackController = GetEngine().FindComponent<PlayerAttackController>();
    if (_attackController != nullptr) {
        _combatStart = _attackController->OnCombatStart.Subscribe(this, &CombatTutorial::EnableTutorial);
        _combatEnd = _attackController->OnCombatEnd.Subscribe(this, &CombatTutorial::DisableTutorial);
    }
    if (EventsManager::Instance != nullptr) {
        _defeat = EventsManager::Instance->OnDefeat.Subscribe(this, &CombatTutorial::DefeatDisableTutorial);
    }
}

void CombatTutorial::EnableTutorial() {
    if (_text != nullptr) {
        _text->SetActive(true);
    }
    if (_combatTutorial != nullptr) {
        _combatTutorial->SetTrigger("Appear");
    }
}

void CombatTutorial::DisableTutorial() {
    if (_combatTutorial != nullptr) {
        _combatTutorial->SetTrigger("Disappear");
    }
    // Dropping the start event as well is what makes the hint a single showing.
    _combatStart.Disconnect();
    _combatEnd.Disconnect();
    _defeat.Disconnect();
}

// Exists to match the defeat event's float payload; the work is the same as at the end of combat.
void CombatTutorial::DefeatDisableTutorial(float) {
    DisableTutorial();
}

}  // namespace game
