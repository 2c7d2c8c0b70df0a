#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class SwapableWeapon;
class SwapWeaponButton;

// Chooses the weapon the hero carries from the level's roster and announces the choice on the
// hub, where the weapon swap puts it in hand. One frame after start it announces the first weapon,
// so that a player who never browses still has one. Browsing steps through the roster, wrapping at
// either end; a step onto a locked weapon changes nothing. Each side button is dressed as the
// neighbour it leads to; at the first tap both slide away.
class SwapWeaponMenu : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<SwapWeaponMenu>& type);

    void OnStart() override;

    // Steps the choice by `indexChange` places (the side buttons bind -1 and 1).
    void SwapWeapon(int indexChange);
    // The run begins: both side buttons slide off the screen.
    void StartGame();

    int CurrentIndex() const { return _currentIndex; }

private:
    platform::Routine SelectFirstWeapon();
    // An index below 0 becomes the last one, one past the last becomes 0.
    int GetIndexInRange(int index) const;
    void DressButton(SwapWeaponButton* button, const SwapableWeapon* neighbour) const;

    SwapWeaponButton* _rightButton = nullptr;
    SwapWeaponButton* _leftButton = nullptr;
    std::vector<SwapableWeapon*> _weapons;
    int _currentIndex = 0;
    platform::EventConnection _firstTap;
};

}  // namespace game
