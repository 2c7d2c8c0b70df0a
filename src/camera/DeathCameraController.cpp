/*
 * Runs three camera motions as routines that share the main camera found at start. OnStart wraps
 * each routine in a handle through which other code can reach it. Moving and turning work in the
 * camera's local frame and end by themselves on arrival; attaching works in world space and loops
 * without an end of its own. With no main camera, every routine finishes at once and reparenting
 * does nothing.
 */
#include "camera/DeathCameraController.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace game {

void DeathCameraController::OnStart() {
    _camera = dynamic_cast<platform::Camera*>(GetEngine().MainCamera());
    _move = std::make_unique<MoveHandle>(*this, &DeathCameraController::CameraMove, "CameraMove");
    _rotate = std::make_unique<RotateHandle>(*this, &DeathCameraController::CameraRotate, "CameraRotate");
    _attach = std::make_unique<AttachHandle>(*this, &DeathCameraController::CameraAttach, "CameraAttach");
}

void DeathCameraController::SetCameraParent(platform::SceneObject* parent) {
    if (_camera != nullptr) {
        _camera->GetTransform().SetParent(parent != nullptr ? &parent->GetTransform() : nullptr, true);
    }
}

platform::Routine DeathCameraController::CameraAttach(platform::SceneObject* target, float attachSpeed,
                                                      float rotationSpeed) {
    if (_camera == nullptr || target == nullptr) {
        co_return;
    }
    platform::Transform& camera = _camera->GetTransform();
    const platform::Transform& view = target->GetTransform();
    // A negative speed is raised to 0, since std::clamp below needs an upper bound no smaller than
    // its lower one.
    const float fastestTurn = std::max(rotationSpeed, 0.0f);
    float currentRotationSpeed = 0.0f;
    co_await platform::NextPhysicsStep();
    while (true) {
        const float realStep = GetTime().RealDeltaTime();
        // The turn starts slowly and speeds up: with a growth of 2 per second and a rotationSpeed
        // of 5, the full rate is reached after 2.5 real seconds.
        currentRotationSpeed =
            std::clamp(currentRotationSpeed + RotationSpeedGrowth * realStep, 0.0f, fastestTurn);
        camera.SetPosition(platform::math::Slerp(camera.Position(), view.Position(),
                                                 platform::math::Clamp01(attachSpeed * realStep)));
        camera.SetRotation(platform::math::Slerp(camera.Rotation(), view.Rotation(),
                                                 platform::math::Clamp01(currentRotationSpeed * realStep)));
        co_await platform::NextPhysicsStep();
    }
}

platform::Routine DeathCameraController::CameraMove(platform::Vec3 point, float speed) {
    if (_camera == nullptr) {
        co_return;
    }
    platform::Transform& camera = _camera->GetTransform();
    while (glm::length(camera.LocalPosition() - point) >= ArrivalDistance) {
        // A step of constant speed: 3 units at speed 2 take about 1.5 real seconds.
        camera.SetLocalPosition(
            platform::math::MoveTowards(camera.LocalPosition(), point, speed * GetTime().RealDeltaTime()));
        co_await platform::NextFrame();
    }
}

platform::Routine DeathCameraController::CameraRotate(platform::Quat newRotation, float speed) {
    if (_camera == nullptr) {
        co_return;
    }
    platform::Transform& camera = _camera->GetTransform();
    // Each frame closes a share of what is left, so the steps shrink and the loop needs a
    // tolerance to end. At speed 2 and a frame of 0.02 s the share is 4%: 90 degrees become 86.4,
    // then about 82.9. The last degree is not snapped away.
    while (platform::math::Angle(camera.LocalRotation(), newRotation) > ArrivalAngle) {
        camera.SetLocalRotation(platform::math::Slerp(
            camera.LocalRotation(), newRotation, platform::math::Clamp01(speed * GetTime().RealDeltaTime())));
        co_await platform::NextFrame();
    }
}

}  // namespace game
