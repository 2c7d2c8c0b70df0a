#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

// The pause of a level, bound to the pause button's and the pause panel's click actions: Pause
// stands the world still through the engine's pause and brings the panel in ("Appear"); Resume
// lets the world go on and sends the panel out ("Disappear"). The panel is a UI object, so its
// animation and its buttons keep working while paused. The time scale is never touched.
class PauseMenu : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<PauseMenu>& type);

    void Pause();
    void Resume();

private:
    platform::AnimationController* _panel = nullptr;
};

}  // namespace game
