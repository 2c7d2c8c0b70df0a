#pragma once

#include "camera/SpiralCameraContoller.h"
#include "support/GameTestEngine.h"

namespace testing_support {

// An orbit camera rig in a running test scene: a pivot (axis) with the main camera below it, and
// pose markers for the raised and default poses, wired to a SpiralCameraContoller through its
// authored fields.
struct OrbitRig {
    explicit OrbitRig(TestEngine& world);

    // Makes the controller with these speeds and runs one frame, in which it takes the raised pose.
    game::SpiralCameraContoller& Build(float axisSpeed, float cameraSpeed);

    TestEngine& world;
    platform::SceneObject& axis;
    platform::SceneObject& camera;
    platform::SceneObject& raisedCamera;
    platform::SceneObject& raisedAxis;
    platform::SceneObject& defaultCamera;
    platform::SceneObject& defaultAxis;
};

}  // namespace testing_support
