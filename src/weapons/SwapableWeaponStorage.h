#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class SwapableWeapon;

// The weapon roster of the loaded level, in menu order. It lets the hero hide every weapon model
// at once and answers whether the weapon in hand lets its projectiles stick in bodies. The storage
// of the level registers itself at creation.
class SwapableWeaponStorage : public platform::Behaviour {
public:
    using BoolCheck = platform::Event<bool()>;

    static void Reflect(platform::TypeBuilder<SwapableWeaponStorage>& type);

    static SwapableWeaponStorage* Instance;

    // Shows (true) or hides (false) the models of every weapon of the roster.
    platform::Event<void(bool)> OnSetWeaponActive;
    // Whether the projectiles of the weapon in hand may stick; the last subscriber answers.
    BoolCheck OnCheckProjectileAttachability;

    const std::vector<SwapableWeapon*>& GetWeapons() const { return _weapons; }
    // The answer of OnCheckProjectileAttachability; false with no subscriber.
    bool ProjectileAttachability() const { return OnCheckProjectileAttachability.Raise(); }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    // True when a weapon of the roster is active and its firing system's projectiles may stick.
    bool CheckAttachability();

    std::vector<SwapableWeapon*> _weapons;
    platform::EventConnection _checkAttachability;
};

}  // namespace game
