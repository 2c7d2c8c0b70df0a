/*
 * Writes the level's number into one label and the outcome into another, and slides the outcome in
 * and out with its background. The number is set at start. The victory and defeat methods differ
 * just in the word they write before handing over to the shared EnableTitle; DisableTitle sends
 * the parts back.
 */
#include "ui/LevelTitle.h"

#include "flow/LevelManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/TextLabel.h"

namespace game {

void LevelTitle::Reflect(platform::TypeBuilder<LevelTitle>& type) {
    type.Field("_levelNumber", &LevelTitle::_levelNumber)
        .Field("_stateName", &LevelTitle::_stateName)
        .Field("_backgroundAnimator", &LevelTitle::_backgroundAnimator)
        .Field("_stateNameAnimator", &LevelTitle::_stateNameAnimator)
        .Field("_levelName", &LevelTitle::_levelName)
        .Field("_defeatName", &LevelTitle::_defeatName)
        .Field("_victoryName", &LevelTitle::_victoryName)
        .Method("SetLevelNumber", &LevelTitle::SetLevelNumber)
        .Method("EnableVictoryTitle", &LevelTitle::EnableVictoryTitle)
        .Method("EnableDefeatTitle", &LevelTitle::EnableDefeatTitle)
        .Method("DisableTitle", &LevelTitle::DisableTitle);
}

void LevelTitle::OnStart() {
    // A level scene started directly has no manager: its build index stands in for the number.
    SetLevelNumber(LevelManager::Instance != nullptr ? LevelManager::Instance->CurrentLevel()
                                                     : GetEngine().Scenes().ActiveSceneIndex());
}

void LevelTitle::SetLevelNumber(int number) {
    if (_levelNumber != nullptr) {
        // The space is added here, so the authored word needs none at its end.
        _levelNumber->SetText(_levelName + " " + std::to_string(number));
    }
}

void LevelTitle::EnableVictoryTitle() {
    if (_stateName != nullptr) {
        _stateName->SetText(_victoryName);
    }
    EnableTitle();
}

void LevelTitle::EnableDefeatTitle() {
    if (_stateName != nullptr) {
        _stateName->SetText(_defeatName);
    }
    EnableTitle();
}

void LevelTitle::DisableTitle() {
    // Both parts leave on the same trigger, though they enter on different ones. Their objects
    // stay active afterwards; nothing here switches them off.
    for (platform::AnimationController* animator : {_backgroundAnimator, _stateNameAnimator}) {
        if (animator != nullptr) {
            animator->SetTrigger("SlideBack");
        }
    }
}

// Switches the objects on before setting either trigger. The outcome is activated through its
// label, not through its animator, so an animator placed on a different object has to be active
// already.
void LevelTitle::EnableTitle() {
    if (_backgroundAnimator != nullptr) {
        _backgroundAnimator->Object().SetActive(true);
    }
    if (_stateName != nullptr) {
        _stateName->Object().SetActive(true);
    }
    if (_backgroundAnimator != nullptr) {
        _backgroundAnimator->SetTrigger("SlideLeft");
    }
    if (_stateNameAnimator != nullptr) {
        _stateNameAnimator->SetTrigger("SlideRight");
    }
}

}  // namespace game
