/*
 * Registers the drawn mesh as an authored field of the renderer.
 */
#include "platform/render/MeshRenderer.h"

namespace platform {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.Field("_mesh", &MeshRenderer::_mesh);
}

}  // namespace platform
