#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/Template.h"
#include "platform/data/TypeRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace game {

// A pool of one kind of object (T, a component of each pooled object), on a scene object whose
// direct children are the pre-made objects. At start the pool takes those children, switches them
// off and offers itself on the hub (each concrete pool on its own event). A request hands out the
// first object that is free by the kind's test, and copies the template only when none is: objects
// are never handed back or destroyed, an object is free again as soon as its own state says so.
template <class T>
class ObjectsPool : public platform::Behaviour {
public:
    ~ObjectsPool() override = 0;

    // The first free object in the order the pool got them; otherwise a new copy of the template,
    // appended at the end. nullptr only when the template is missing or makes no T.
    T* GetObject();

    // Adds `obj` once to the pool and moves its object under the pool's object, its active state
    // untouched.
    void ReturnObject(T* obj);

    const std::vector<T*>& Objects() const { return _objects; }

    void OnStart() override { Init(); }

protected:
    // The authored fields every pool shares, for the concrete pool's Reflect.
    template <class Pool>
    static void ReflectPool(platform::TypeBuilder<Pool>& type) {
        type.Field("_prefab", &ObjectsPool::_prefab).Property("Count", &ObjectsPool::Count);
    }

    // Takes the direct children that carry a T and switches them off; a second call adds nothing.
    virtual void Init();
    // Whether an object is free to be handed out; every object is, unless the kind says otherwise.
    virtual bool Condition(const T& /*obj*/) const { return true; }

private:
    int Count() const { return static_cast<int>(_objects.size()); }
    T* CopyPrefab();

    std::shared_ptr<const platform::Template> _prefab;  // the template whose root carries a T
    std::vector<T*> _objects;
};

template <class T>
ObjectsPool<T>::~ObjectsPool() = default;

template <class T>
T* ObjectsPool<T>::GetObject() {
    for (T* candidate : _objects) {
        if (Condition(*candidate)) {
            return candidate;
        }
    }
    return CopyPrefab();
}

template <class T>
void ObjectsPool<T>::ReturnObject(T* obj) {
    if (obj == nullptr) {
        return;
    }
    if (std::find(_objects.begin(), _objects.end(), obj) == _objects.end()) {
        _objects.push_back(obj);
    }
    obj->GetTransform().SetParent(&GetTransform(), true);
}

template <class T>
void ObjectsPool<T>::Init() {
    if (!_objects.empty()) {
        return;
    }
    // A copy of the children list: switching a child off changes nothing in it, but the loop must
    // not depend on that.
    const std::vector<platform::Transform*> children = GetTransform().Children();
    for (platform::Transform* child : children) {
        if (T* pooled = child->Object().template GetComponent<T>()) {
            _objects.push_back(pooled);
            child->Object().SetActive(false);
        }
    }
}

template <class T>
T* ObjectsPool<T>::CopyPrefab() {
    if (_prefab == nullptr) {
        GetEngine().GetLog().Error(Object().Path() + ": the pool has nothing free and no template to copy");
        return nullptr;
    }
    platform::SceneObject* copy = GetEngine().Scenes().Instantiate(*_prefab, &GetTransform());
    if (copy == nullptr) {
        return nullptr;
    }
    T* pooled = copy->template GetComponent<T>();
    if (pooled == nullptr) {
        GetEngine().GetLog().Error(Object().Path() + ": the copy of '" + _prefab->AssetName() +
                                   "' carries no pooled component");
        return nullptr;
    }
    _objects.push_back(pooled);
    return pooled;
}

}  // namespace game
