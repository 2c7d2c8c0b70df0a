/*
 * Takes components through creation, enabling, start, the passes and destruction, with flags on
 * each component recording how far it has come. Added files a behaviour in the pass lists, while
 * Awaken and ActivityChanged walk the tree and create or enable what is active. Enable queues a
 * first start and FlushStarts runs it; a pass skips behaviours that have not started, so the flush
 * must come before the pass they are to join. Hooks can change activity and flags, so the walks
 * read these again after a hook returns.
 */
#include "platform/core/Lifecycle.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"

namespace platform {

void Lifecycle::Added(Component& component) {
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (behaviour != nullptr) {
        _behaviours.push_back(behaviour);
        if (behaviour->_hooks.physicsStep) {
            _physicsStepBehaviours.push_back(behaviour);
        }
        if (behaviour->_hooks.frame) {
            _frameBehaviours.push_back(behaviour);
        }
        if (behaviour->_hooks.lateFrame) {
            _lateFrameBehaviours.push_back(behaviour);
        }
    }
    SceneObject& object = component.Object();
    // The pass lists are filled even when creation has to wait; Awaken or ActivityChanged then
    // creates the component later.
    if (object.GetScene().IsBuilding() || !object.ActiveInHierarchy()) {
        return;
    }
    // Set before the hook, so that a hook which toggles the object or the behaviour cannot cause a
    // second creation.
    component._created = true;
    component.OnCreate();
    if (behaviour != nullptr && behaviour->_enabled && !behaviour->_live && object.ActiveInHierarchy()) {
        Enable(*behaviour);
    }
}

void Lifecycle::Awaken(SceneObject& root) {
    if (!root.ActiveSelf()) {
        return;
    }
    BringToLife(root);
    // Children may be added by the hooks: iterate by index over a list that can grow.
    const auto& children = root.GetTransform().Children();
    for (std::size_t i = 0; i < children.size() && root.ActiveInHierarchy(); ++i) {
        Awaken(children[i]->Object());
    }
}

void Lifecycle::ActivityChanged(SceneObject& root, bool active) {
    if (active) {
        BringToLife(root);
    } else {
        PutToRest(root);
    }
    const auto& children = root.GetTransform().Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (root.ActiveInHierarchy() != active) {
            return;  // a hook flipped the branch back; that call has handled the rest
        }
        SceneObject& child = children[i]->Object();
        // A child whose own flag is off was inactive before and stays so.
        if (child.ActiveSelf()) {
            ActivityChanged(child, active);
        }
    }
}

void Lifecycle::EnabledChanged(Behaviour& behaviour) {
    // Before creation the flag alone is enough, since BringToLife reads `_enabled` when it gets
    // there.
    if (!behaviour._created || behaviour.Object().GetScene().IsBuilding()) {
        return;
    }
    if (behaviour._enabled && !behaviour._live && behaviour.Object().ActiveInHierarchy()) {
        Enable(behaviour);
    } else if (!behaviour._enabled && behaviour._live) {
        Disable(behaviour);
    }
}

void Lifecycle::Unload(Scene& scene) {
    // The whole scene is disabled before the first OnDestroyed, so no destroy hook meets a
    // behaviour of this scene that has yet to be disabled by this loop.
    for (const auto& object : scene.Objects()) {
        PutToRest(*object);
    }
    for (const auto& object : scene.Objects()) {
        for (const auto& component : object->Components()) {
            if (component->_created) {
                component->OnDestroyed();
            }
        }
    }
    // Forget reads each behaviour's object and scene, so it must run while they still exist.
    Forget(scene);
}

void Lifecycle::Forget(const Scene& scene) {
    auto inScene = [&scene](const Behaviour* behaviour) { return &behaviour->Object().GetScene() == &scene; };
    std::erase_if(_behaviours, inScene);
    std::erase_if(_physicsStepBehaviours, inScene);
    std::erase_if(_frameBehaviours, inScene);
    std::erase_if(_lateFrameBehaviours, inScene);
    std::erase_if(_pendingStart, inScene);
}

void Lifecycle::FlushStarts() {
    // A start may bring more behaviours to life; they start in this same flush.
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        Behaviour* behaviour = _pendingStart[i];
        // Cleared even when the start is skipped: a behaviour disabled before the flush leaves the
        // queue unstarted, and its next Enable can queue it again.
        behaviour->_startQueued = false;
        if (behaviour->_live && !behaviour->_started) {
            behaviour->_started = true;
            behaviour->OnStart();
        }
    }
    _pendingStart.clear();
}

void Lifecycle::PhysicsStepPass() { RunPass(_physicsStepBehaviours, &Behaviour::OnPhysicsStep); }

void Lifecycle::FramePass() { RunPass(_frameBehaviours, &Behaviour::OnFrame); }

void Lifecycle::LateFramePass() { RunPass(_lateFrameBehaviours, &Behaviour::OnLateFrame); }

void Lifecycle::RunPass(const std::vector<Behaviour*>& behaviours, void (Behaviour::*hook)()) {
    // The count is fixed here: with 3 behaviours at the start, a fourth added by a hook is not
    // called. The list must not shrink while a pass runs.
    const std::size_t count = behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours[i];
        if (behaviour->_live && behaviour->_started) {
            (behaviour->*hook)();
        }
    }
}

void Lifecycle::BringToLife(SceneObject& object) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size() && object.ActiveInHierarchy(); ++i) {
        Component& component = *components[i];
        if (!component._created) {
            component._created = true;
            component.OnCreate();
        }
        auto* behaviour = dynamic_cast<Behaviour*>(&component);
        if (behaviour != nullptr && behaviour->_enabled && !behaviour->_live && object.ActiveInHierarchy()) {
            Enable(*behaviour);
        }
    }
}

void Lifecycle::PutToRest(SceneObject& object) {
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
        if (behaviour == nullptr) {
            continue;
        }
        if (behaviour->_live) {
            Disable(*behaviour);
        }
        // Routines stop even for a behaviour that was not live. Disabling only the behaviour,
        // through EnabledChanged, does not stop them here.
        _routines.StopAllOf(*behaviour);
    }
}

void Lifecycle::Enable(Behaviour& behaviour) {
    behaviour._live = true;
    behaviour.OnEnabled();
    // Start happens once in a lifetime, and `_startQueued` keeps a behaviour that is disabled and
    // enabled again before the flush from being queued twice.
    if (!behaviour._started && !behaviour._startQueued) {
        behaviour._startQueued = true;
        _pendingStart.push_back(&behaviour);
    }
}

void Lifecycle::Disable(Behaviour& behaviour) {
    behaviour._live = false;
    behaviour.OnDisabled();
}

}  // namespace platform
