/*
 * Switches a weapon button between an unlocked and a locked look. OnCreate saves the authored
 * colours, the two setters handle the lock label, and both leave the icon, the colours and the
 * pressable state to Dress. As Dress sets these anew on each call, the looks can follow one
 * another in either order.
 */
#include "ui/SwapWeaponButton.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "ui/CustomButton.h"

namespace game {

void SwapWeaponButton::Reflect(platform::TypeBuilder<SwapWeaponButton>& type) {
    type.Field("_button", &SwapWeaponButton::_button)
        .Field("_animator", &SwapWeaponButton::_animator)
        .Field("_buttonImage", &SwapWeaponButton::_buttonImage)
        .Field("_weaponIcon", &SwapWeaponButton::_weaponIcon)
        .Field("_lockText", &SwapWeaponButton::_lockText)
        .Field("_lockedButtonColor", &SwapWeaponButton::_lockedButtonColor)
        .Field("_lockedIconColor", &SwapWeaponButton::_lockedIconColor)
        .Method("AnimatorTrigger", &SwapWeaponButton::AnimatorTrigger);
}

// Must run before the first setter: once SetLockedButton has tinted the images, reading their
// colours would take the locked tint for the default one.
void SwapWeaponButton::OnCreate() {
    if (_buttonImage != nullptr) {
        _defaultButtonColor = _buttonImage->GetColor();
    }
    if (_weaponIcon != nullptr) {
        _defaultIconColor = _weaponIcon->GetColor();
    }
}

void SwapWeaponButton::SetUnlockedButton(const std::shared_ptr<const platform::Picture>& weaponIcon) {
    if (_lockText != nullptr) {
        // Hides the label but leaves its text, which SetLockedButton rewrites the next time it
        // shows it.
        _lockText->Object().SetActive(false);
    }
    Dress(weaponIcon, _defaultButtonColor, _defaultIconColor, true);
}

void SwapWeaponButton::SetLockedButton(const std::shared_ptr<const platform::Picture>& weaponIcon,
                                       int unlockLevel) {
    if (_lockText != nullptr) {
        _lockText->Object().SetActive(true);
        // Level 5 reads "Lv. 5".
        _lockText->SetText("Lv. " + std::to_string(unlockLevel));
    }
    Dress(weaponIcon, _lockedButtonColor, _lockedIconColor, false);
}

void SwapWeaponButton::AnimatorTrigger(const std::string& animConditionName) {
    // The trigger name is passed on unchecked, so it has to match one the animator knows.
    if (_animator != nullptr) {
        _animator->SetTrigger(animConditionName);
    }
}

void SwapWeaponButton::Dress(const std::shared_ptr<const platform::Picture>& weaponIcon,
                             const platform::Color& buttonColor, const platform::Color& iconColor,
                             bool pressable) {
    if (_weaponIcon != nullptr) {
        // The picture is handed over as it comes, null included; there is no fallback to the
        // earlier icon.
        _weaponIcon->SetPicture(weaponIcon);
        _weaponIcon->SetColor(iconColor);
    }
    if (_buttonImage != nullptr) {
        _buttonImage->SetColor(buttonColor);
    }
    if (_button != nullptr) {
        // Just the button behaviour is switched off, not the image, so a locked button is still
        // drawn in its locked colours while its press and click handling rest.
        _button->SetEnabled(pressable);
    }
}

}  // namespace game
