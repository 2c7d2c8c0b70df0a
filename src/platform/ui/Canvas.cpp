#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiService.h"

namespace platform {

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    type.Field("_referenceResolution", &Canvas::_referenceResolution)
        .Field("_matchWidthOrHeight", &Canvas::_matchWidthOrHeight)
        .Field("_sortOrder", &Canvas::_sortOrder)
        .Property("scaleFactor", &Canvas::ScaleFactor);
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = GetEngine().ScreenSize();
    if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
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
