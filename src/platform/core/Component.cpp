#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {

Transform& Component::GetTransform() const { return _object->GetTransform(); }

Engine& Component::GetEngine() const { return _object->GetEngine(); }

const std::string& Component::TypeName() const {
    if (_typeName == nullptr) {
        const TypeInfo* type = GetEngine().Types().Of(*this);
        static const std::string unregistered;
        return type != nullptr ? type->name : unregistered;
    }
    return *_typeName;
}

}  // namespace platform
