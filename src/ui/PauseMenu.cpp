#include "ui/PauseMenu.h"

#include "platform/anim/AnimationController.h"
#include "platform/engine/Engine.h"

namespace game {

void PauseMenu::Reflect(platform::TypeBuilder<PauseMenu>& type) {
    type.Field("_panel", &PauseMenu::_panel)
        .Method("Pause", &PauseMenu::Pause)
        .Method("Resume", &PauseMenu::Resume);
}

// A second press while paused (or a resume while running) changes nothing: the panel's animation is
// not restarted.
void PauseMenu::Pause() {
    if (GetEngine().Paused()) {
        return;
    }
    GetEngine().SetPaused(true);
    if (_panel != nullptr) {
        _panel->Object().SetActive(true);
        _panel->SetTrigger("Appear");
    }
}

void PauseMenu::Resume() {
    if (!GetEngine().Paused()) {
        return;
    }
    GetEngine().SetPaused(false);
    if (_panel != nullptr) {
        _panel->SetTrigger("Disappear");
    }
}

}  // namespace game
