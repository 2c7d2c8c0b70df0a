/*
 * Derives the canvas's scale and size from the engine's current screen size at each call, so a
 * resized screen needs no notification. The canvas is joined to the UI service between OnEnabled
 * and OnDisabled.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/UiService.h"

namespace platform {

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    // A reference of 0 would scale the canvas by an infinite factor.
    type.Field("_referenceResolution", &Canvas::_referenceResolution,
               NumberRange::Above(0.0, 1e5))  // canvas units
        .Field("_matchWidthOrHeight", &Canvas::_matchWidthOrHeight, NumberRange::Between(0.0, 1.0))
        .Field("_sortOrder", &Canvas::_sortOrder)
        .Property("scaleFactor", &Canvas::ScaleFactor);
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = GetEngine().ScreenSize();
    // The logarithms below need positive ratios. The fallback of 1 also gives Size() a usable
    // divisor when the screen is empty.
    if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    // Blending logarithms makes opposite ratios cancel: a 2160 × 960 screen on a 1080 × 1920
    // reference gives 1 and -1, so a match of 0.5 yields a factor of 1, where averaging 2 and 0.5
    // would yield 1.25.
    const float widthRatio = std::log2(screen.x / _referenceResolution.x);
    const float heightRatio = std::log2(screen.y / _referenceResolution.y);
    const float match = std::clamp(_matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(widthRatio + (heightRatio - widthRatio) * match);
}

Vec2 Canvas::Size() const {
    return GetEngine().ScreenSize() / ScaleFactor();
}

void Canvas::OnEnabled() {
    _ui.Join(*this);
}

void Canvas::OnDisabled() {
    _ui.Leave(*this);
}

}  // namespace platform
