/*
 * Works out whether an object is effectively active and tells the engine's lifecycle when that
 * changes, either through its own flag or through a new parent. While the scene is being built,
 * both kinds of change pass without a lifecycle call.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _transform(*this, scene.GetEngine().Placements()) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const { return _scene->GetEngine(); }

void SceneObject::SetLayer(int layer) {
    // Out-of-range layers are pulled to the nearest end: -1 becomes 0 and 40 becomes 31.
    _layer = std::clamp(layer, 0, 31);
    GetEngine().Placements().Advance();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* current = &_transform; current != nullptr; current = current->Parent()) {
        if (!current->Object()._activeSelf) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == _activeSelf) {
        return;
    }
    const Transform* parent = _transform.Parent();
    const bool parentActive = parent == nullptr || parent->Object().ActiveInHierarchy();
    // Set before the lifecycle is told, so code it runs already reads the new state from
    // ActiveInHierarchy.
    _activeSelf = active;
    if (_scene->IsBuilding()) {
        return;
    }
    Trace& trace = GetEngine().GetTrace();
    if (trace.Wants("active")) {
        trace.Write("active", {{"object", Path()}, {"value", active}});
    }
    // Under an inactive parent the object stays inactive whichever way its flag goes, so only the
    // flag and the trace record the change.
    if (parentActive) {
        GetEngine().GetLifecycle().ActivityChanged(*this, active);
    }
}

std::string SceneObject::Path() const {
    std::string path = _name;
    for (const Transform* current = _transform.Parent(); current != nullptr; current = current->Parent()) {
        // Builds from the leaf up: "c", then "b/c", then "a/b/c".
        path = current->Object().Name() + "/" + path;
    }
    return path;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const std::string* typeName) {
    // The owner must be set before Added, which may run the component's creation at once.
    component->_object = this;
    component->_typeName = typeName;
    Component& attached = *component;
    _components.push_back(std::move(component));
    GetEngine().GetLifecycle().Added(attached);
    return attached;
}

// The caller passes the state from before the move, which can't be worked out once the parent has
// changed. Moving an active object under an inactive parent gives true before and false now, so it
// is deactivated.
void SceneObject::HierarchyChanged(bool wasActiveInHierarchy) {
    const bool nowActive = ActiveInHierarchy();
    if (_scene->IsBuilding() || nowActive == wasActiveInHierarchy) {
        return;
    }
    GetEngine().GetLifecycle().ActivityChanged(*this, nowActive);
}

}  // namespace platform
