#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;

// An object of a loaded scene: a name, a tag, a layer (0–31), an own active flag, a transform and
// the components it owns. It is active in the hierarchy when its own flag and every ancestor's are.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Changes the own flag; the subtree is activated (creation, enabled) or deactivated (disabled,
    // routines ended) as its effective state changes. The change is traced.
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }
    Engine& GetEngine() const;
    const ObjectServices& Services() const;
    // Names from the scene root down, joined with '/'.
    std::string Path() const;

    // Adds a component. On an object that is active in a running scene, its creation (and enabled,
    // for a behaviour) runs at once and its start before the next every-frame pass.
    template <class T, class... Args>
        requires std::is_base_of_v<Component, T>
    T& AddComponent(Args&&... args) {
        auto component = MakeComponent<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component), nullptr);
        return added;
    }
    Component& Attach(std::unique_ptr<Component> component, const std::string* typeName);

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                return typed;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const Transform* child : _transform.Children()) {
            if (T* found = child->Object().template GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

    // This object first, then up the parent chain.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* current = &_transform; current != nullptr; current = current->Parent()) {
            if (T* found = current->Object().template GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

private:
    friend class Scene;
    friend class Transform;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                found.push_back(typed);
            }
        }
        for (const Transform* child : _transform.Children()) {
            child->Object().CollectInChildren(found, includeInactive);
        }
    }

    // Called by Transform::SetParent: applies the change of effective activity a new parent brings.
    void HierarchyChanged(bool wasActiveInHierarchy);

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace platform
