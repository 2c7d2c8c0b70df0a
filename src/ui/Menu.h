#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

// An end-of-level menu: an emote picture and one button, both animated in and out. The subclasses
// fill the menu's own content; showing and hiding are the same for every menu.
class Menu : public platform::Behaviour {
public:
    ~Menu() override = 0;

    static void Reflect(platform::TypeBuilder<Menu>& type);

    // Switches the emote and the button on, pops the emote in ("Appear") and slides the button up.
    virtual void EnableMenu();
    // Pops the emote out ("Disappear") and slides the button back; offered for binding to controls.
    virtual void DisableMenu();

private:
    platform::AnimationController* _emote = nullptr;
    platform::AnimationController* _button = nullptr;
};

}  // namespace game
