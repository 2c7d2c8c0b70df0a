#pragma once

#include <vector>

namespace platform {

class Behaviour;
class Component;
class RoutineScheduler;
class Scene;
class SceneObject;

// Brings components to life and through their moments: creation, enabled / disabled, start, the
// per-step and per-frame passes, destroyed. Passes run in load order over the behaviours that are
// live and started; a pass iterates by index, so behaviours added during it wait for the next pass.
// Each pass keeps its own list of the behaviours whose type overrides its hook, in load order.
class Lifecycle {
public:
    explicit Lifecycle(RoutineScheduler& routines) : _routines(routines) {}

    // A component joined an object. Runs its creation at once when the object is live.
    void Added(Component& component);
    // Creation and enabled for the subtree, depth first, skipping inactive branches.
    void Awaken(SceneObject& root);
    // The effective activity of `root` and of its subtree changed to `active`.
    void ActivityChanged(SceneObject& root, bool active);
    void EnabledChanged(Behaviour& behaviour);
    // Disabled, then destroyed, for every object of the scene; the scene's behaviours leave the passes.
    void Unload(Scene& scene);
    // The scene's behaviours leave the passes without any hook (a scene that never ran, freed).
    void Forget(const Scene& scene);

    // Start for every behaviour that became live since the last flush.
    void FlushStarts();
    void PhysicsStepPass();
    void FramePass();
    void LateFramePass();

    std::size_t BehaviourCount() const { return _behaviours.size(); }

    // Whether the start of a physics step runs game code: starts to flush or every-physics-step calls.
    bool HasPhysicsStepWork() const { return !_pendingStart.empty() || !_physicsStepBehaviours.empty(); }

private:
    static void RunPass(const std::vector<Behaviour*>& behaviours, void (Behaviour::*hook)());
    void BringToLife(SceneObject& object);
    void PutToRest(SceneObject& object);
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);

    RoutineScheduler& _routines;
    std::vector<Behaviour*> _behaviours;
    std::vector<Behaviour*> _physicsStepBehaviours;
    std::vector<Behaviour*> _frameBehaviours;
    std::vector<Behaviour*> _lateFrameBehaviours;
    std::vector<Behaviour*> _pendingStart;
};

}  // namespace platform
