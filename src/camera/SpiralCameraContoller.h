#pragma once

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// Moves the level's main camera between three authored poses — raised (the level opens there),
// default (the first tap flies there) and win (victory flies there). A pose is the local rotation
// of a pivot (the camera axis, above the camera in the hierarchy) and the camera's local position
// (and, at the snap, its local rotation), both read from pose markers' local values.
class SpiralCameraContoller : public platform::Behaviour {
public:
    using Action = CustomCoroutine<>;

    static constexpr float SnapDistance = 0.01f;  // world units
    static constexpr float SnapAngle = 0.1f;      // degrees
    static constexpr float BeginRatio = 0.75f;
    static constexpr float EndingRatio = 0.05f;

    static void Reflect(platform::TypeBuilder<SpiralCameraContoller>& type);

    // One flight toward a camera marker and an axis marker; the caller starts it on this component.
    // The begin action starts once both remaining ratios are under 0.75, the ending action once both
    // are under 0.05. Either may be null. The caller keeps the actions alive for the scene.
    platform::Routine SetCameraPosition(platform::SceneObject* finalCameraPosition,
                                        platform::SceneObject* finalAxisRotation, Action* beginAction,
                                        Action* endingAction);
    void RaiseCamera(Action* beginAction, Action* endingAction);
    void LowerCamera(Action* beginAction, Action* endingAction);

    platform::SceneObject* DefaultCameraPosition() const { return _defaultCameraPosition; }
    platform::SceneObject* DefaultAxisRotation() const { return _defaultAxisRotation; }

    void OnStart() override;

private:
    static float GetPercentageRatio(float startValue, float currentValue) {
        return currentValue / startValue;
    }

    float _axisSpeed = 2.0f;    // fraction per second of scaled time the axis rotation closes
    float _cameraSpeed = 2.0f;  // fraction per second of scaled time the camera position closes
    platform::SceneObject* _cameraAxis = nullptr;
    platform::SceneObject* _winCameraPosition = nullptr;
    platform::SceneObject* _raisedCameraPosition = nullptr;
    platform::SceneObject* _defaultCameraPosition = nullptr;
    platform::SceneObject* _winAxisRotation = nullptr;
    platform::SceneObject* _raisedAxisRotation = nullptr;
    platform::SceneObject* _defaultAxisRotation = nullptr;
    platform::SceneObject* _camera = nullptr;
};

}  // namespace game
