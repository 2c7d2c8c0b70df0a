/*
 * Moves an index through a snapshot of the weapon roster and tells the hub and both side buttons
 * about each accepted step. The snapshot is empty until the routine begun at start has waited its
 * frame, so SwapWeapon returns at once before then. Index and buttons change together, after the
 * hub has been called.
 */
#include "ui/SwapWeaponMenu.h"

#include "flow/EventsManager.h"
#include "ui/SwapWeaponButton.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

void SwapWeaponMenu::Reflect(platform::TypeBuilder<SwapWeaponMenu>& type) {
    type.Field("_rightButton", &SwapWeaponMenu::_rightButton)
        .Field("_leftButton", &SwapWeaponMenu::_leftButton)
        .Property("CurrentIndex", &SwapWeaponMenu::CurrentIndex)
        .Method("SwapWeapon", &SwapWeaponMenu::SwapWeapon)
        .Method("StartGame", &SwapWeaponMenu::StartGame);
}

void SwapWeaponMenu::OnStart() {
    StartRoutine(SelectFirstWeapon());
}

// Every weapon decides its lock at its own start, so the roster is read a frame later.
platform::Routine SwapWeaponMenu::SelectFirstWeapon() {
    // Subscribed ahead of the wait, so a tap during that frame already reaches StartGame.
    if (EventsManager::Instance != nullptr) {
        _firstTap = EventsManager::Instance->OnFirstTap.Subscribe(this, &SwapWeaponMenu::StartGame);
    }
    co_await platform::NextFrame();
    if (SwapableWeaponStorage::Instance != nullptr) {
        _weapons = SwapableWeaponStorage::Instance->GetWeapons();
    }
    // The argument is a step, not a position: the index is still 0 here, so 0 + 0 picks weapon 0
    // without moving.
    SwapWeapon(_currentIndex);
}

void SwapWeaponMenu::SwapWeapon(int indexChange) {
    if (_weapons.empty()) {
        return;
    }
    const int index = GetIndexInRange(_currentIndex + indexChange);
    SwapableWeapon* weapon = _weapons[static_cast<std::size_t>(index)];
    if (weapon == nullptr || weapon->Locked()) {
        return;
    }
    if (EventsManager::Instance != nullptr) {
        EventsManager::Instance->CallSwapWeapon(weapon);
    }
    _currentIndex = index;
    DressButton(_leftButton, _weapons[static_cast<std::size_t>(GetIndexInRange(index - 1))]);
    DressButton(_rightButton, _weapons[static_cast<std::size_t>(GetIndexInRange(index + 1))]);
}

void SwapWeaponMenu::StartGame() {
    if (_leftButton != nullptr) {
        _leftButton->AnimatorTrigger("SlideLeftAway");
    }
    if (_rightButton != nullptr) {
        _rightButton->AnimatorTrigger("SlideRightAway");
    }
}

// Wraps to an end rather than by remainder: with four weapons, 4 and 5 both give 0, and -1 and -2
// both give 3. The roster must not be empty, which SwapWeapon checks first.
int SwapWeaponMenu::GetIndexInRange(int index) const {
    const int last = static_cast<int>(_weapons.size()) - 1;
    if (index < 0) {
        return last;
    }
    return index > last ? 0 : index;
}

void SwapWeaponMenu::DressButton(SwapWeaponButton* button, const SwapableWeapon* neighbour) const {
    if (button == nullptr || neighbour == nullptr) {
        return;
    }
    if (neighbour->Locked()) {
        button->SetLockedButton(neighbour->Icon(), neighbour->UnlockLevel());
    } else {
        button->SetUnlockedButton(neighbour->Icon());
    }
}

}  // namespace game
