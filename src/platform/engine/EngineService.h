#pragma once

namespace platform {

class Scene;

// A subsystem that takes part in the frame: physics, animation, particles, UI. The engine calls its
// services in the order they were added, at these fixed points of the frame.
class EngineService {
public:
    virtual ~EngineService() = default;

    // A scene's objects exist and their references are resolved; none has come to life yet.
    virtual void SceneBuilt(Scene&) {}
    // A scene's objects have been disabled and destroyed; the scene is freed next.
    virtual void SceneUnloaded(Scene&) {}
    // One fixed step, after the every-physics-step calls and before the routines that wait for it.
    virtual void PhysicsStep(float /*fixedDeltaTime*/) {}
    // Start of the every-frame phase: pointer input is dispatched here.
    virtual void PointerPhase() {}
    // After the routines of the frame: animation controllers advance and fire their events.
    virtual void AnimationPhase() {}
    // After the late every-frame calls, before a requested scene load takes effect.
    virtual void FrameEnded() {}
};

}  // namespace platform
