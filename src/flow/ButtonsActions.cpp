/*
 * Hands the next-level request to the level manager and the restart to the engine's scene manager.
 */
#include "flow/ButtonsActions.h"

#include "flow/LevelManager.h"
#include "platform/engine/Engine.h"

namespace game {

void ButtonsActions::Reflect(platform::TypeBuilder<ButtonsActions>& type) {
    type.Method("NextLevel", &ButtonsActions::NextLevel).Method("RestartLevel", &ButtonsActions::RestartLevel);
}

void ButtonsActions::NextLevel() {
    if (LevelManager::Instance != nullptr) {
        LevelManager::Instance->LoadLevel();
        return;
    }
    // The message says the game was not launched from the manager scene, so moving between levels
    // is impossible.
    GetEngine().GetLog().Error("Игра запущена не со сцены-менеджера, переход по уровням невозможен.");
}

void ButtonsActions::RestartLevel() {
    platform::SceneManager& scenes = GetEngine().Scenes();
    scenes.RequestLoad(scenes.ActiveSceneIndex());
}

}  // namespace game
