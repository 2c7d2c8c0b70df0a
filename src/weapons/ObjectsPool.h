#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// A pool of one kind of object (T, a component of each pooled object), on a scene object whose
// direct children are the pre-made objects. The concrete pools serve their kind to whoever asks
// the hub. Until pooling is built a pool holds nothing, hands out nothing (GetObject returns
// nullptr) and does not offer itself on the hub, so the hub's callers get no object.
template <class T>
class ObjectsPool : public platform::Behaviour {
public:
    ~ObjectsPool() override = 0;

    T* GetObject() { return nullptr; }

protected:
    // The authored fields every pool shares, for the concrete pool's Reflect.
    template <class Pool>
    static void ReflectPool(platform::TypeBuilder<Pool>& type) {
        type.Field("_prefab", &ObjectsPool::_prefab);
    }

    // Whether an object is free to be handed out; every object is, unless the kind says otherwise.
    virtual bool Condition(const T& /*obj*/) const { return true; }

private:
    T* _prefab = nullptr;  // the template object new ones are copied from
    std::vector<T*> _objects;
};

template <class T>
ObjectsPool<T>::~ObjectsPool() = default;

}  // namespace game
