/*
 * Registers the light's authored fields and takes its direction from the object's transform, so
 * turning the object turns the light.
 */
#include "platform/render/Light.h"

#include "platform/core/SceneObject.h"

namespace platform {

void Light::Reflect(TypeBuilder<Light>& type) {
    type.Field("_color", &Light::_color).Field("_intensity", &Light::_intensity);
}

Vec3 Light::Direction() const {
    return GetTransform().Forward();
}

}  // namespace platform
