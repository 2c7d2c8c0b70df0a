/*
 * Carries a hostage through its two outcomes, death and rescue. Death runs the base character's
 * death, then reports to the events hub, sets the death face and colours and hides the emotes.
 * Rescue shows the happy emote, fires an animator trigger and starts the temporary object's
 * deactivation. The helper objects are tested for null before use, so a partly wired hostage still
 * gets the remaining steps.
 */
#include "characters/Hostage.h"

#include "characters/CharacterCustomizer.h"
#include "characters/Enemy.h"
#include "characters/HostageEmotes.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "weapons/TemporaryObject.h"

namespace game {

namespace {

// Real seconds from a hostage's death to the end-of-level sequence.
constexpr float DefeatDelay = 2.0f;

}  // namespace

void Hostage::Reflect(platform::TypeBuilder<Hostage>& type) {
    type.Field("_animator", &Hostage::_animator)
        .Field("_emotesHandler", &Hostage::_emotesHandler)
        .Field("_tempObj", &Hostage::_tempObj)
        .Field("_changeDeathColorEmission", &Hostage::_changeDeathColorEmission)
        .Field("_customizer", &Hostage::_customizer)
        .Required("_emotesHandler")
        .Required("_tempObj");
}

void Hostage::Die() {
    Character::Die();
    if (EventsManager* hub = EventsManager::Instance) {
        // Only the hostage event depends on having subscribers; defeat is announced whenever the
        // hub exists.
        if (hub->OnHostageDie.HasSubscribers()) {
            hub->HostageDeathAction();
        }
        hub->EnableDefeat(DefeatDelay);
    }
    if (_customizer != nullptr) {
        _customizer->SetDeathFace();
    }
    SetDeathMaterials();
    if (_emotesHandler != nullptr) {
        _emotesHandler->DisableAllEmotes();
    }
}

// The target goes unused because a hostage does not turn toward the hero.
void Hostage::CallReaction(platform::SceneObject* /*target*/) {
    SetTrigger("Help");
}

void Hostage::CallSavedReaction() {
    if (_emotesHandler != nullptr) {
        _emotesHandler->EnableHappyEmote();
    }
    SetTrigger("Saved");
    if (_tempObj != nullptr) {
        _tempObj->StartDeactivating();
    }
}

void Hostage::SetDeathMaterials() {
    SetCharacterDeathColors(_customizer, _changeDeathColorEmission);
}

void Hostage::SetTrigger(const char* name) const {
    if (_animator != nullptr) {
        _animator->SetTrigger(name);
    }
}

}  // namespace game
