#pragma once

#include <memory>
#include <vector>

#include "platform/anim/AnimationSet.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "platform/render/Picture.h"

namespace game {

class FiringSystem;

// One weapon of the hero's roster, chosen in the weapon menu and announced on the hub: its firing
// system, its visible models, its menu icon, the animation set the hero's weapon plays while it is
// in hand, and the level from which it can be chosen.
class SwapableWeapon : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<SwapableWeapon>& type);

    // Follows the storage's showing and hiding of every model, decides the lock from the level
    // being played (a level opened on its own, without the level manager, has every weapon), and
    // hides the weapon: only a swap puts one in hand. Its object is authored active so that this
    // runs at level start; one authored inactive would run it at its first swap and hide itself.
    void OnStart() override;
    void SetModelsActivity(bool value);

    // Level numbers count from 1: a weapon with 1 or less is always available.
    int UnlockLevel() const { return _unlockLevel; }
    bool Locked() const { return _locked; }
    game::FiringSystem* FiringSystem() const { return _firingSystem; }
    const std::shared_ptr<const platform::Picture>& Icon() const { return _icon; }
    const std::vector<platform::SceneObject*>& WeaponModels() const { return _weaponModels; }
    const std::shared_ptr<const platform::AnimationSet>& AnimatorController() const {
        return _animatorController;
    }

private:
    game::FiringSystem* _firingSystem = nullptr;
    std::shared_ptr<const platform::Picture> _icon;
    std::shared_ptr<const platform::AnimationSet> _animatorController;
    std::vector<platform::SceneObject*> _weaponModels;
    int _unlockLevel = 0;
    bool _locked = true;
    platform::EventConnection _setActive;
};

}  // namespace game
