/*
 * Binds the picture, tint and press-catching flag by name, and makes SetRaycastTarget callable by
 * name.
 */
#include "platform/ui/Image.h"

namespace platform {

void Image::Reflect(TypeBuilder<Image>& type) {
    type.Field("_picture", &Image::_picture)
        .Field("_color", &Image::_color)
        .Field("_raycastTarget", &Image::_raycastTarget)
        .Method("SetRaycastTarget", &Image::SetRaycastTarget);
}

}  // namespace platform
