#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"

namespace platform {

// A screen effect laid over every camera's picture while it is live: a vignette that darkens the
// screen's edges toward `_vignetteColor`. The blend weight (0 to 1) scales the whole effect: at 0
// nothing shows, at 1 the vignette has its authored strength.
class PostProcessVolume : public Behaviour {
public:
    static void Reflect(TypeBuilder<PostProcessVolume>& type);

    float Weight() const { return _weight; }
    // Clamped to 0..1.
    void SetWeight(float weight);

    const Color& VignetteColor() const { return _vignetteColor; }
    float VignetteIntensity() const { return _vignetteIntensity; }
    float VignetteSmoothness() const { return _vignetteSmoothness; }
    // What the front end draws: the intensity scaled by the blend weight, 0..1.
    float VignetteStrength() const { return _weight * _vignetteIntensity; }

    void OnCreate() override;

private:
    float _weight = 1.0f;
    Color _vignetteColor = Color::Black();
    float _vignetteIntensity = 0.45f;  // 0..1: how far in from the edges the darkening reaches at weight 1
    float _vignetteSmoothness = 0.2f;  // 0..1: how soft its inner edge is
};

}  // namespace platform
