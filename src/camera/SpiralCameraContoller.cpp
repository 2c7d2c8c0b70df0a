/*
 * Flies a two-part camera rig between authored poses: the camera moves in its local frame while
 * the axis object turns. OnStart puts the rig in its raised pose; RaiseCamera and LowerCamera each
 * start the same routine with another pair of targets. During a flight the routine compares what
 * is left with what there was at the outset, and starts the caller's two actions as those ratios
 * fall below their thresholds.
 */
#include "camera/SpiralCameraContoller.h"

#include <glm/geometric.hpp>

#include "platform/engine/Engine.h"

namespace game {

void SpiralCameraContoller::Reflect(platform::TypeBuilder<SpiralCameraContoller>& type) {
    type.Field("_axisSpeed", &SpiralCameraContoller::_axisSpeed)
        .Field("_cameraSpeed", &SpiralCameraContoller::_cameraSpeed)
        .Field("_cameraAxis", &SpiralCameraContoller::_cameraAxis)
        .Field("_winCameraPosition", &SpiralCameraContoller::_winCameraPosition)
        .Field("_raisedCameraPosition", &SpiralCameraContoller::_raisedCameraPosition)
        .Field("_defaultCameraPosition", &SpiralCameraContoller::_defaultCameraPosition)
        .Field("_winAxisRotation", &SpiralCameraContoller::_winAxisRotation)
        .Field("_raisedAxisRotation", &SpiralCameraContoller::_raisedAxisRotation)
        .Field("_defaultAxisRotation", &SpiralCameraContoller::_defaultAxisRotation);
}

void SpiralCameraContoller::OnStart() {
    platform::Component* mainCamera = GetEngine().MainCamera();
    _camera = mainCamera != nullptr ? &mainCamera->Object() : nullptr;
    // Position and axis are set independently, so a rig with only one of its raised markers still
    // gets that half.
    if (_camera != nullptr && _raisedCameraPosition != nullptr) {
        _camera->GetTransform().SetLocalPosition(_raisedCameraPosition->GetTransform().LocalPosition());
    }
    if (_cameraAxis != nullptr && _raisedAxisRotation != nullptr) {
        _cameraAxis->GetTransform().SetLocalRotation(_raisedAxisRotation->GetTransform().LocalRotation());
    }
}

platform::Routine SpiralCameraContoller::SetCameraPosition(platform::SceneObject* finalCameraPosition,
                                                           platform::SceneObject* finalAxisRotation,
                                                           Action* beginAction, Action* endingAction) {
    if (_camera == nullptr || _cameraAxis == nullptr || finalCameraPosition == nullptr ||
        finalAxisRotation == nullptr) {
        co_return;  // a scene without its camera rig has nothing to fly
    }
    platform::Transform& camera = _camera->GetTransform();
    platform::Transform& axis = _cameraAxis->GetTransform();
    const platform::Transform& cameraTarget = finalCameraPosition->GetTransform();
    const platform::Transform& axisTarget = finalAxisRotation->GetTransform();

    // Measured once before the first step, as the base for the progress ratios; taken inside the
    // loop, it would shrink along with the remaining way.
    const float startAxisAngle = platform::math::Angle(axis.LocalRotation(), axisTarget.LocalRotation());
    const float startCameraDistance = glm::distance(camera.LocalPosition(), cameraTarget.LocalPosition());
    bool beginDone = false;
    bool finishDone = false;
    for (;;) {
        // Both parts must be close before either snaps, so the faster one keeps easing while the
        // other catches up. A flight that opens within both limits ends here at once and starts
        // neither action.
        if (glm::distance(camera.LocalPosition(), cameraTarget.LocalPosition()) <= SnapDistance &&
            platform::math::Angle(axis.LocalRotation(), axisTarget.LocalRotation()) <= SnapAngle) {
            camera.SetLocalPosition(cameraTarget.LocalPosition());
            // The camera's own rotation is not eased in the loop; it takes the target's value only
            // on arrival.
            camera.SetLocalRotation(cameraTarget.LocalRotation());
            axis.SetLocalRotation(axisTarget.LocalRotation());
            co_return;
        }
        const float delta = GetTime().DeltaTime();
        // Each step closes a share of the remaining way, so the flight slows towards its end: at a
        // speed of 2 and a frame of 0.02 s, the share is 4%. This is why the snap above is needed.
        camera.SetLocalPosition(platform::math::Slerp(camera.LocalPosition(), cameraTarget.LocalPosition(),
                                                      _cameraSpeed * delta));
        axis.SetLocalRotation(
            platform::math::Slerp(axis.LocalRotation(), axisTarget.LocalRotation(), _axisSpeed * delta));

        const float angle = platform::math::Angle(axis.LocalRotation(), axisTarget.LocalRotation());
        const float distance = glm::distance(camera.LocalPosition(), cameraTarget.LocalPosition());
        // A start value of 0 gives 0/0: not a number, never below a threshold.
        const float distanceRatio = GetPercentageRatio(startCameraDistance, distance);
        const float angleRatio = GetPercentageRatio(startAxisAngle, angle);
        // Both ratios must be below the threshold, so the slower part decides the moment. The flag
        // keeps the action to one start per flight, although the condition goes on holding in
        // later frames.
        if (!beginDone && distanceRatio < BeginRatio && angleRatio < BeginRatio) {
            beginDone = true;
            if (beginAction != nullptr) {
                beginAction->Start();
            }
        }
        // Tested apart from the begin action, so one long frame can start both, the begin action
        // first.
        if (!finishDone && distanceRatio < EndingRatio && angleRatio < EndingRatio) {
            finishDone = true;
            if (endingAction != nullptr) {
                endingAction->Start();
            }
        }
        co_await platform::NextFrame();
    }
}

void SpiralCameraContoller::RaiseCamera(Action* beginAction, Action* endingAction) {
    // Raising flies to the win pose; the raised markers serve as the starting pose in OnStart.
    StartRoutine(SetCameraPosition(_winCameraPosition, _winAxisRotation, beginAction, endingAction));
}

void SpiralCameraContoller::LowerCamera(Action* beginAction, Action* endingAction) {
    StartRoutine(SetCameraPosition(_defaultCameraPosition, _defaultAxisRotation, beginAction, endingAction));
}

}  // namespace game
