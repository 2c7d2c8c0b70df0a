/*
 * Switches a hostage's two pop-ups by sending triggers to their animators, with both pointers
 * optional.
 */
#include "characters/HostageEmotes.h"

#include "platform/anim/AnimationController.h"

namespace game {

namespace {

void Disappear(platform::AnimationController* emote) {
    if (emote != nullptr && emote->Object().ActiveSelf()) {
        emote->SetTrigger("Disappear");
    }
}

}  // namespace

void HostageEmotes::Reflect(platform::TypeBuilder<HostageEmotes>& type) {
    type.Field("_helpEmote", &HostageEmotes::_helpEmote).Field("_happyEmote", &HostageEmotes::_happyEmote);
}

void HostageEmotes::EnableHappyEmote() {
    if (_helpEmote != nullptr) {
        _helpEmote->SetTrigger("Disappear");
    }
    if (_happyEmote != nullptr) {
        // The object is switched on before the trigger is set, so that the animator belongs to an
        // active object when it receives "Appear".
        _happyEmote->Object().SetActive(true);
        _happyEmote->SetTrigger("Appear");
    }
}

void HostageEmotes::DisableAllEmotes() {
    Disappear(_helpEmote);
    Disappear(_happyEmote);
}

}  // namespace game
