#pragma once

#include "platform/core/Behaviour.h"

namespace game {

// Keeps its object's forward axis pointed at the main camera, late in every frame, after the
// camera routines of the frame have moved the camera.
class RotateToCamera : public platform::Behaviour {
public:
    void OnStart() override;
    void OnLateFrame() override;

private:
    platform::SceneObject* _camera = nullptr;
};

}  // namespace game
