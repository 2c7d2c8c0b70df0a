#pragma once

#include <string>

namespace platform {

class Engine;
struct ObjectServices;
class SceneObject;
class Transform;

// A part of one scene object for its whole life. Components are created by scene loading, by
// instantiating a template or by SceneObject::AddComponent, and destroyed only when their scene is
// unloaded, so plain pointers between components of one scene stay valid during play.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    const ObjectServices& Services() const;
    // The type name under which this component is registered, or "" for unregistered ones.
    const std::string& TypeName() const;

    // Creation: once, when the object is first active in the hierarchy after it was built.
    virtual void OnCreate() {}
    // Destroyed: at scene unload, after disabled, only for components that were created.
    virtual void OnDestroyed() {}

    bool IsCreated() const { return _created; }

private:
    friend class SceneObject;
    friend class Lifecycle;

    SceneObject* _object = nullptr;
    const std::string* _typeName = nullptr;
    bool _created = false;
};

}  // namespace platform
