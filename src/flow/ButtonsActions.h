#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// The scene transitions that the end-of-level buttons are bound to.
class ButtonsActions : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<ButtonsActions>& type);

    // Loads the scene of the next level through the level manager; without one (a level started
    // directly) it only logs why it cannot.
    void NextLevel();
    // Loads the active scene again; the saved level does not change.
    void RestartLevel();
};

}  // namespace game
