#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

namespace platform {
class Camera;
}

namespace game {

// Takes over the level's main camera when the hero dies. Three camera motions, each behind a
// routine handle and each paced in real time so that slow motion does not slow them: following a
// view point (after every physics step), moving the local position to a point and turning the
// local rotation to a rotation (once a frame). The handles exist from the component's start on.
class DeathCameraController : public platform::Behaviour {
public:
    using MoveHandle = CustomCoroutine<platform::Vec3, float>;
    using RotateHandle = CustomCoroutine<platform::Quat, float>;
    using AttachHandle = CustomCoroutine<platform::SceneObject*, float, float>;

    // Growth of the attach motion's turning rate, per second of real time.
    static constexpr float RotationSpeedGrowth = 2.0f;
    // CameraMove ends once the camera is nearer its point than this, in world units.
    static constexpr float ArrivalDistance = 0.00001f;
    // CameraRotate ends once the camera is within this angle of its rotation, in degrees.
    static constexpr float ArrivalAngle = 1.0f;

    MoveHandle* MoveCoroutine() const { return _move.get(); }
    RotateHandle* RotateCoroutine() const { return _rotate.get(); }
    AttachHandle* AttachCoroutine() const { return _attach.get(); }

    // Puts the main camera under `parent`, keeping its world pose; null unparents it.
    void SetCameraParent(platform::SceneObject* parent);

    // attachSpeed: share of the distance closed per real second; rotationSpeed: the largest share of
    // the turn closed per real second. Follows the target until stopped.
    platform::Routine CameraAttach(platform::SceneObject* target, float attachSpeed, float rotationSpeed);
    // point: in the camera's parent frame; speed: world units per real second.
    platform::Routine CameraMove(platform::Vec3 point, float speed);
    // newRotation: in the camera's parent frame; speed: share of the turn closed per real second.
    platform::Routine CameraRotate(platform::Quat newRotation, float speed);

    void OnStart() override;

private:
    platform::Camera* _camera = nullptr;
    std::unique_ptr<MoveHandle> _move;
    std::unique_ptr<RotateHandle> _rotate;
    std::unique_ptr<AttachHandle> _attach;
};

}  // namespace game
