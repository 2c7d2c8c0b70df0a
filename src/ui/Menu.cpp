/*
 * Brings a menu's emote and button in and out by setting named triggers on their animators. Either
 * part may be missing and is then skipped.
 */
#include "ui/Menu.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {

void Show(platform::AnimationController* animator) {
    if (animator != nullptr) {
        animator->Object().SetActive(true);
    }
}

void FireTrigger(platform::AnimationController* animator, const char* trigger) {
    if (animator != nullptr) {
        animator->SetTrigger(trigger);
    }
}

}  // namespace

// The destructor is pure virtual, yet it needs this body because the destructors of derived
// classes call it.
Menu::~Menu() = default;

void Menu::Reflect(platform::TypeBuilder<Menu>& type) {
    type.Field("_emote", &Menu::_emote)
        .Field("_button", &Menu::_button)
        .Method("EnableMenu", &Menu::EnableMenu)
        .Method("DisableMenu", &Menu::DisableMenu);
}

void Menu::EnableMenu() {
    Show(_emote);
    Show(_button);
    FireTrigger(_emote, "Appear");
    FireTrigger(_button, "SlideUp");
}

void Menu::DisableMenu() {
    // Both objects stay active here, so the leaving animations can play.
    FireTrigger(_emote, "Disappear");
    FireTrigger(_button, "SlideBack");
}

}  // namespace game
