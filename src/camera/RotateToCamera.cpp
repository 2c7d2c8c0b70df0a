/*
 * Looks up the main camera's object once, at start, and turns its own object along the line
 * towards it each late frame; without a camera the rotation is left alone.
 */
#include "camera/RotateToCamera.h"

#include "platform/engine/Engine.h"

namespace game {

void RotateToCamera::OnStart() {
    platform::Component* mainCamera = GetEngine().MainCamera();
    _camera = mainCamera != nullptr ? &mainCamera->Object() : nullptr;
}

void RotateToCamera::OnLateFrame() {
    if (_camera == nullptr) {
        return;
    }
    platform::Transform& transform = GetTransform();
    transform.SetRotation(platform::math::LookRotation(
        _camera->GetTransform().Position() - transform.Position(), platform::math::Up));
}

}  // namespace game
