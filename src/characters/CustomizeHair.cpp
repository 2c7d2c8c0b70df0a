/*
 * Shows a hair style and recolours it through the material CurrentMaterial returns. The
 * customizer's random pick enables a style first and colours it afterwards, because enabling
 * restores the default colour.
 */
#include "characters/CustomizeHair.h"

#include "platform/render/MeshRenderer.h"

namespace game {

namespace {

// The emission glows at five times the hair's own colour.
constexpr float EmissionDivisor = 0.2f;

}  // namespace

void CustomizeHair::Reflect(platform::TypeBuilder<CustomizeHair>& type) {
    type.Field("_meshRenderer", &CustomizeHair::_meshRenderer)
        .Field("_defaultMaterial", &CustomizeHair::_defaultMaterial);
}

platform::Material* CustomizeHair::CurrentMaterial() const {
    return _meshRenderer != nullptr ? _meshRenderer->Material() : nullptr;
}

void CustomizeHair::EnableItem() {
    CustomizeElement::EnableItem();
    platform::Material* material = CurrentMaterial();
    if (material != nullptr && _defaultMaterial != nullptr) {
        // Only "_Color" is restored; "_Emission" keeps whatever an earlier SetColor gave it.
        material->SetColor("_Color", _defaultMaterial->GetColor("_Color"));
    }
}

void CustomizeHair::SetColor(const platform::Color& color, bool changeEmmision) {
    platform::Material* material = CurrentMaterial();
    if (material == nullptr) {
        return;
    }
    material->SetColor("_Color", color);
    if (changeEmmision) {
        // A red of 0.1 gives an emission of 0.1 / 0.2 = 0.5, and 0.5 gives 2.5; nothing clamps the
        // result here.
        material->SetColor("_Emission", platform::Color{color.r / EmissionDivisor, color.g / EmissionDivisor,
                                                        color.b / EmissionDivisor, 1.0f});
    }
}

}  // namespace game
