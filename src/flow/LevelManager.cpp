/*
 * Carries the level number from the preference store, or from a counter in memory during a test
 * launch, to a scene request. OnStart settles the number and then calls LoadLevel, which passes
 * CurrentLevel through SelectLevel. SaveProgress only moves the number on; the next level plays
 * once LoadLevel is called after it.
 */
#include "flow/LevelManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace game {

LevelManager* LevelManager::Instance = nullptr;

void LevelManager::Reflect(platform::TypeBuilder<LevelManager>& type) {
    type.Field("_loadSpecificLevel", &LevelManager::_loadSpecificLevel)
        .Field("_currentTestLevel", &LevelManager::_currentTestLevel)
        .Field("_saveLevelKey", &LevelManager::_saveLevelKey)
        .Property("CurrentLevel", &LevelManager::CurrentLevel)
        .Method("SaveProgress", &LevelManager::SaveProgress)
        .Method("LoadLevel", &LevelManager::LoadLevel);
}

int LevelManager::CurrentLevel() const {
    if (_loadSpecificLevel >= 1) {
        return _currentTestLevel;
    }
    const platform::PreferenceStore& prefs = GetEngine().Prefs();
    if (prefs.HasKey(_saveLevelKey)) {
        return std::max(1, prefs.GetInt(_saveLevelKey, 1));
    }
    return 1;
}

void LevelManager::SaveProgress() {
    if (_loadSpecificLevel > 0) {
        ++_currentTestLevel;
        return;
    }
    // CurrentLevel has already raised a bad stored value to 1, so a stored -5 is replaced by 2.
    GetEngine().Prefs().SetInt(_saveLevelKey, CurrentLevel() + 1);
}

void LevelManager::LoadLevel() {
    if (_loadSpecificLevel < 0) {
        GetEngine().Prefs().SetInt(_saveLevelKey, 1);
    }
    GetEngine().Scenes().RequestLoad(SelectLevel(CurrentLevel()));
}

void LevelManager::OnCreate() {
    Instance = this;
    GetEngine().Scenes().KeepAcrossLoads(Object());
}

void LevelManager::OnStart() {
    // This copy must come before LoadLevel: CurrentLevel would otherwise return the initial 0, the
    // manager scene.
    if (_loadSpecificLevel >= 1) {
        _currentTestLevel = _loadSpecificLevel;
    }
    if (_loadSpecificLevel == 0) {
        ReportDamagedSave();
    }
    LoadLevel();
}

void LevelManager::OnDestroyed() {
    // A newer instance may have taken the pointer over by now; it must not be cleared by the older
    // one.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void LevelManager::ReportDamagedSave() const {
    const platform::PreferenceStore& prefs = GetEngine().Prefs();
    // Every value below 1 (and every value that is no int at all, read as 0) plays level 1.
    if (!prefs.HasKey(_saveLevelKey) || prefs.GetInt(_saveLevelKey, 0) >= 1) {
        return;
    }
    GetEngine().GetLog().Error("prefs: " + prefs.File().string() + ": \"" + _saveLevelKey + "\" holds " +
                               prefs.ValueText(_saveLevelKey) + ", not a level number; playing level 1");
}

int LevelManager::SelectLevel(int number) const {
    const int sceneCount = GetEngine().Scenes().SceneCount();
    if (number <= sceneCount - 1) {
        return number;
    }
    platform::Random& random = GetEngine().GetRandom();
    // With 5 scenes, levels 1 to 4 play their own scene, level 5 seeds with 1 and level 7 with 3.
    // The seed depends on the number alone, so reloading a level draws the same scene again.
    random.Seed(number - sceneCount + 1);
    return random.Range(1, sceneCount);
}

}  // namespace game
