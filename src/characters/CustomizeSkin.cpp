/*
 * Copies a skin's body and face onto the character's renderers, with the skin's own renderer as
 * the body's source.
 */
#include "characters/CustomizeSkin.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

void CustomizeSkin::Reflect(platform::TypeBuilder<CustomizeSkin>& type) {
    type.Field("_skinRenderer", &CustomizeSkin::_skinRenderer)
        .Field("_faceMesh", &CustomizeSkin::_faceMesh)
        .Field("_faceMaterial", &CustomizeSkin::_faceMaterial)
        .Field("_faceDeathMaterial", &CustomizeSkin::_faceDeathMaterial);
}

void CustomizeSkin::ApplySkin(platform::SkinnedMeshRenderer& mainSkin, platform::MeshRenderer* faceRenderer,
                              platform::MeshRenderer* faceMesh) const {
    // Without a source renderer the body keeps its look, while the face below is still replaced.
    if (_skinRenderer != nullptr) {
        mainSkin.SetSharedMaterials(_skinRenderer->SharedMaterials());
        mainSkin.SetMesh(_skinRenderer->GetMesh());
    }
    if (faceMesh != nullptr) {
        faceMesh->SetMesh(_faceMesh);
    }
    if (faceRenderer != nullptr) {
        // Set as the shared asset, because CharacterCustomizer::SetDeathFace later recognises the
        // skin by this very pointer.
        faceRenderer->SetSharedMaterial(_faceMaterial);
    }
}

}  // namespace game
