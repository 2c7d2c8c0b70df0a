#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"

namespace platform {
class AnimationController;
class Image;
class Picture;
class TextLabel;
}  // namespace platform

namespace game {

class CustomButton;

// One side button of the weapon menu, dressed as the neighbouring weapon in its direction: its icon
// in the button's own colours while that weapon can be chosen; greyed, with the level that unlocks
// it and deaf to presses while it is locked.
class SwapWeaponButton : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<SwapWeaponButton>& type);

    // The authored colours of the background and the icon are the unlocked look.
    void OnCreate() override;

    void SetUnlockedButton(const std::shared_ptr<const platform::Picture>& weaponIcon);
    // The lock label reads "Lv. " and the level, nothing else ("Lv. 5").
    void SetLockedButton(const std::shared_ptr<const platform::Picture>& weaponIcon, int unlockLevel);
    void AnimatorTrigger(const std::string& animConditionName);

private:
    void Dress(const std::shared_ptr<const platform::Picture>& weaponIcon, const platform::Color& buttonColor,
               const platform::Color& iconColor, bool pressable);

    CustomButton* _button = nullptr;
    platform::AnimationController* _animator = nullptr;
    platform::Image* _buttonImage = nullptr;
    platform::Image* _weaponIcon = nullptr;
    platform::TextLabel* _lockText = nullptr;
    platform::Color _lockedButtonColor;
    platform::Color _lockedIconColor;
    platform::Color _defaultButtonColor;
    platform::Color _defaultIconColor;
};

}  // namespace game
