/*
 * Answers a component's questions through the object that owns it, so `_object` must be set first;
 * it is still null in a component's constructor.
 */
#include "platform/core/Component.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

Transform& Component::GetTransform() const { return _object->GetTransform(); }

Engine& Component::GetEngine() const { return _object->GetEngine(); }

const ObjectServices& Component::Services() const { return _object->Services(); }

const std::string& Component::TypeName() const {
    if (_typeName == nullptr) {
        // This result is not stored, so each call asks again.
        const std::string* name = Services().naming.NameOf(*this);
        static const std::string unregistered;
        return name != nullptr ? *name : unregistered;
    }
    return *_typeName;
}

}  // namespace platform
