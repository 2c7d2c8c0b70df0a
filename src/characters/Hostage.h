#pragma once

#include "characters/Character.h"
#include "characters/ICallReaction.h"
#include "characters/IChangableDeathMaterials.h"

namespace platform {
class AnimationController;
}

namespace game {

class CharacterCustomizer;
class HostageEmotes;
class TemporaryObject;

// A character among a waypoint's enemies that must not be hit. It calls for help when the hero sets
// off, cheers and is switched off once saved; its death loses the level. It stays in its group when
// it dies. Its emotes and temporary object are required.
class Hostage : public Character, public ICallReaction, public IChangableDeathMaterials {
public:
    static void Reflect(platform::TypeBuilder<Hostage>& type);

    void Die() override;
    // Calls for help; also when dead, as the combat phase may still ask.
    void CallReaction(platform::SceneObject* target) override;
    void CallSavedReaction();
    void SetDeathMaterials() override;

private:
    void SetTrigger(const char* name) const;

    platform::AnimationController* _animator = nullptr;
    HostageEmotes* _emotesHandler = nullptr;
    TemporaryObject* _tempObj = nullptr;
    bool _changeDeathColorEmission = true;
    CharacterCustomizer* _customizer = nullptr;
};

}  // namespace game
