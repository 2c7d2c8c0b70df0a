#pragma once

#include <memory>

#include "characters/CustomizeElement.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace platform

namespace game {

// A body skin with its matching face: a set of materials and a mesh that are copied onto the
// character's own body renderer, and the living and dead versions of the face.
class CustomizeSkin : public CustomizeElement {
public:
    static void Reflect(platform::TypeBuilder<CustomizeSkin>& type);

    const std::shared_ptr<const platform::Material>& FaceMaterial() const { return _faceMaterial; }
    const std::shared_ptr<const platform::Material>& DeathFaceMaterial() const { return _faceDeathMaterial; }

    // mainSkin takes this skin's materials and mesh; faceMesh, when given, the face mesh; faceRenderer,
    // when given, the living face.
    void ApplySkin(platform::SkinnedMeshRenderer& mainSkin, platform::MeshRenderer* faceRenderer,
                   platform::MeshRenderer* faceMesh) const;

private:
    platform::SkinnedMeshRenderer* _skinRenderer = nullptr;
    platform::Mesh _faceMesh;
    std::shared_ptr<const platform::Material> _faceMaterial;
    std::shared_ptr<const platform::Material> _faceDeathMaterial;
};

}  // namespace game
