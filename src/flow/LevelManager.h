#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// Keeps the player's level number in the preference store, turns a level number into the scene
// to load and loads it. Lives in the manager scene (build index 0) and survives every later load.
//
// Launch modes (_loadSpecificLevel): 0 plays from the saved level; above 0 is a test launch that
// starts at that level and never touches the store; below 0 resets the saved level to 1 at every load.
class LevelManager : public platform::Behaviour {
public:
    static LevelManager* Instance;
    static void Reflect(platform::TypeBuilder<LevelManager>& type);

    // The test level in a test launch; else the stored level (at least 1, so that a damaged store can
    // never select the manager scene and reload it forever); else 1.
    int CurrentLevel() const;
    bool IsTestLaunch() const { return _loadSpecificLevel > 0; }

    void SaveProgress();
    void LoadLevel();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    // In normal play, a stored level that is no level number (a string, a fraction, null, below 1,
    // beyond an int) plays level 1 and is logged once, at the start; the value stays in the store
    // until the next saved progress replaces it.
    void ReportDamagedSave() const;
    // Levels up to the last scene play in their own scene; higher ones in a level scene drawn by the
    // shared generator seeded with how far the number lies beyond the last scene.
    int SelectLevel(int number) const;

    int _loadSpecificLevel = 0;
    int _currentTestLevel = 0;
    std::string _saveLevelKey = "CurrentLevel";
};

}  // namespace game
