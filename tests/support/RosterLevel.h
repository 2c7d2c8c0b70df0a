#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"
#include "support/TemporaryFolder.h"

namespace game {
class SwapableWeapon;
class SwapWeaponMenu;
}  // namespace game

namespace testing_support {

// One weapon of a test roster: its name (its roster object is "Weapons/NAME", its model
// "Guns/NAME Model"), the level that unlocks it, and whether its projectiles may stick.
struct RosterWeapon {
    std::string name;
    int unlockLevel = 1;
    bool attachable = false;
};

// A level holding a weapon roster, the hero's weapon rig that takes the chosen weapon in hand, and
// optionally the weapon menu with its two side buttons ("Menu/Left", "Menu/Right"), each with an icon
// and a lock label. With a saved level the run starts in a manager scene that loads the level as
// that level number; without one the level is opened on its own, with no level manager. Each weapon
// has its own icon. The trace keeps events, active flags, animation triggers and texts.
class RosterLevel {
public:
    RosterLevel(const std::vector<RosterWeapon>& weapons, std::optional<int> savedLevel, bool withMenu);

    // Runs frames until the level's components have started (the menu has not chosen yet).
    void Open();
    void Frames(int count);

    platform::SceneObject& Object(const std::string& path) const;
    game::SwapableWeapon& Weapon(const std::string& name) const;
    game::SwapWeaponMenu& Menu() const;
    // Forgets the trace written so far: Records reads from here on.
    void Mark();
    // The trace records of one kind written since the last Mark (since the start without one).
    std::vector<platform::Json> Records(const std::string& kind);

    platform::Engine& GetEngine() const { return *_engine; }

private:
    TemporaryFolder _content;
    TemporaryFolder _home;
    std::ostringstream _trace;
    std::size_t _mark = 0;
    std::optional<int> _savedLevel;
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace testing_support
