#pragma once

namespace platform {

class Scene;

// The phases of one frame, in the order Engine::Tick runs them; Tick's comment says what each holds.
enum class FramePhase { Input, PhysicsStep, Frame, Animation, LateFrame, EndOfFrame };

// A subsystem that takes part in the frame: physics, animation, particles, UI, scripted input. The
// engine owns its services; each runs in the phases it is placed in (Engine::RunInPhase), in the
// order of placement within a phase, so that the frame's order never depends on the order of
// installation. Every hook defaults to nothing.
class EngineService {
public:
    virtual ~EngineService() = default;

    // A scene's objects exist and their references are resolved; none has come to life yet.
    virtual void SceneBuilt(Scene&) {}
    // A scene's objects have been disabled and destroyed; the scene is freed next.
    virtual void SceneUnloaded(Scene&) {}

    // The frame's clock is set and no object has run yet: input for this frame is fed here.
    virtual void OnInput() {}
    // One fixed step, after the every-physics-step calls and before the routines that wait for it.
    virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
    // A physics-step service may leave what only game code reads undone while steps follow one
    // another with no game code between them; it completes that here, which the engine calls before
    // any game code runs after a step.
    virtual void CompleteSteps() {}
    // Before the every-frame calls: pointer input is dispatched here.
    virtual void OnFrame() {}
    // After the routines of the frame: animation controllers advance and fire their events.
    virtual void OnAnimation() {}
    // After the late every-frame calls.
    virtual void OnLateFrame() {}
    // Last in the frame, before a requested scene load takes effect.
    virtual void OnEndOfFrame() {}
};

}  // namespace platform
