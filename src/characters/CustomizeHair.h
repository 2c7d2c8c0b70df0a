#pragma once

#include <memory>

#include "characters/CustomizeElement.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace platform {
class MeshRenderer;
}

namespace game {

// A hair style. Its colour lives on the renderer's own material, so recolouring one character's
// hair leaves every other character that shares the material asset as it was.
class CustomizeHair : public CustomizeElement {
public:
    static void Reflect(platform::TypeBuilder<CustomizeHair>& type);

    // The hair's renderer; null when none is set.
    platform::MeshRenderer* HairRenderer() const { return _meshRenderer; }
    // The renderer's own material; null without a renderer.
    platform::Material* CurrentMaterial() const;

    // An enabled hair style always starts in its default colour.
    void EnableItem() override;
    // Sets "_Color"; with changeEmmision also "_Emission" to five times the colour, opaque.
    void SetColor(const platform::Color& color, bool changeEmmision);

private:
    platform::MeshRenderer* _meshRenderer = nullptr;
    std::shared_ptr<const platform::Material> _defaultMaterial;
};

}  // namespace game
