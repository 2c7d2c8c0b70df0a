#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/data/CallList.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
class Image;
class LayoutTransform;
class Picture;
}  // namespace platform

namespace game {

// The game's button: while held down it sinks by a fixed depth along its own downward axis, shows
// its pressed picture if it has one and pauses its own animation; released, it rises back and
// restores its picture; a click runs its authored actions. A disabled button takes no presses.
class CustomButton : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<CustomButton>& type);

    void OnStart() override;
    void OnPointerDown(const platform::PointerEventData& pointer) override;
    void OnPointerUp(const platform::PointerEventData& pointer) override;
    void OnPointerClick(const platform::PointerEventData& pointer) override;

private:
    std::shared_ptr<const platform::Picture> _clickedSprite;
    float _pressingDepth = 12.0f;  // world units along the button's own axes
    platform::CallList _actions;
    platform::Image* _buttonImage = nullptr;
    std::shared_ptr<const platform::Picture> _defaultSprite;
    platform::LayoutTransform* _selfRTransform = nullptr;
    platform::AnimationController* _animator = nullptr;
};

}  // namespace game
