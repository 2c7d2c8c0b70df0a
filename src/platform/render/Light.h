#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace platform {

// A directional light, like the sun: it shines along its object's forward axis from infinitely far
// away, with `_color` × `_intensity`. It lights the scene while it is live.
class Light : public Behaviour {
public:
    static void Reflect(TypeBuilder<Light>& type);

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    // The world direction the light travels in (unit length).
    Vec3 Direction() const;

private:
    Color _color = Color::White();
    float _intensity = 1.0f;  // a multiplier of the colour; 0 is off
};

}  // namespace platform
