/*
 * Gives a button its press feedback and runs its actions on a click. OnStart looks up the parts on
 * the button's own object, which the pointer callbacks then use; a missing image or animation is
 * skipped. OnPointerDown and OnPointerUp are mirror steps and rely on coming in pairs.
 */
#include "ui/CustomButton.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutTransform.h"

namespace game {

void CustomButton::Reflect(platform::TypeBuilder<CustomButton>& type) {
    type.Field("_clickedSprite", &CustomButton::_clickedSprite)
        .Field("_pressingDepth", &CustomButton::_pressingDepth)
        .Field("_actions", &CustomButton::_actions);
}

void CustomButton::OnStart() {
    _selfRTransform = Object().GetComponent<platform::LayoutTransform>();
    _buttonImage = Object().GetComponent<platform::Image>();
    _animator = Object().GetComponent<platform::AnimationController>();
    // Taken once at start: a picture given to the image later is replaced by this one on release
    // if there is a clicked sprite.
    _defaultSprite = _buttonImage != nullptr ? _buttonImage->GetPicture() : nullptr;
}

void CustomButton::OnPointerDown(const platform::PointerEventData& /*pointer*/) {
    if (_animator != nullptr) {
        _animator->SetEnabled(false);
    }
    // A relative move, undone by the opposite one in OnPointerUp: with the default depth, y
    // changes by -12 and then by +12.
    GetTransform().Translate({0.0f, -_pressingDepth, 0.0f}, platform::Space::Self);
    if (_clickedSprite != nullptr && _buttonImage != nullptr) {
        _buttonImage->SetPicture(_clickedSprite);
    }
}

void CustomButton::OnPointerUp(const platform::PointerEventData& /*pointer*/) {
    if (_animator != nullptr) {
        _animator->SetEnabled(true);
    }
    GetTransform().Translate({0.0f, _pressingDepth, 0.0f}, platform::Space::Self);
    if (_clickedSprite != nullptr && _buttonImage != nullptr) {
        _buttonImage->SetPicture(_defaultSprite);
    }
}

void CustomButton::OnPointerClick(const platform::PointerEventData& /*pointer*/) { _actions.Invoke(); }

}  // namespace game
