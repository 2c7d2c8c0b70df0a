/*
 * Exposes the body mesh for authoring, beside the material fields Renderer reflects.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& type) {
    type.Field("_mesh", &SkinnedMeshRenderer::_mesh);
}

}  // namespace platform
