#include "ui/SwapWeaponMenu.h"

#include "flow/EventsManager.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

void SwapWeaponMenu::Reflect(platform::TypeBuilder<SwapWeaponMenu>& type) {
    type.Property("CurrentIndex", &SwapWeaponMenu::CurrentIndex).Method("SwapWeapon", &SwapWeaponMenu::SwapWeapon);
}

void SwapWeaponMenu::OnStart() {
    StartRoutine(SelectFirstWeapon());
}

// Every weapon decides its lock at its own start, so the roster is read a frame later.
platform::Routine SwapWeaponMenu::SelectFirstWeapon() {
    co_await platform::NextFrame();
    if (SwapableWeaponStorage::Instance != nullptr) {
        _weapons = SwapableWeaponStorage::Instance->GetWeapons();
    }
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
}

int SwapWeaponMenu::GetIndexInRange(int index) const {
    const int last = static_cast<int>(_weapons.size()) - 1;
    if (index < 0) {
        return last;
    }
    return index > last ? 0 : index;
}

}  // namespace game
