#include "platform/render/TrailRenderer.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderService.h"

namespace platform {

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& type) {
    type.Field("_time", &TrailRenderer::_time)
        .Field("_width", &TrailRenderer::_width)
        .Field("_color", &TrailRenderer::_color)
        .Field("_minVertexDistance", &TrailRenderer::_minVertexDistance)
        .Field("_emitting", &TrailRenderer::_emitting)
        .Method("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::Record(Vec3 position, double now) {
    while (!_points.empty() && now - _points.front().time > _time) {
        _points.pop_front();
    }
    if (!_emitting) {
        return;
    }
    if (_points.empty() || glm::distance(_points.back().position, position) >= _minVertexDistance) {
        _points.push_back({position, now});
    }
}

void TrailRenderer::OnEnabled() {
    _renderer.Join(*this);
}

void TrailRenderer::OnDisabled() {
    _renderer.Leave(*this);
}

}  // namespace platform
