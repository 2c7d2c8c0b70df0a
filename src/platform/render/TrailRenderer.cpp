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

void TrailRenderer::Clear() {
    _points.clear();
    _first = 0;
}

void TrailRenderer::Record(Vec3 position, double now) {
    while (_first < _points.size() && now - _points[_first].time > _time) {
        ++_first;
    }
    if (_first > 0 && 2 * _first >= _points.size()) {
        _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(_first));
        _first = 0;
    }
    if (!_emitting) {
        return;
    }
    if (_first == _points.size() || glm::distance(_points.back().position, position) >= _minVertexDistance) {
        _points.push_back({position, now});
    }
}

void TrailRenderer::OnEnabled() {
    // Room for a trail of some length from the start, so that its first flights do not grow it
    // frame after frame; a longer one still grows, and keeps its room for the next.
    _points.reserve(ReservedPoints);
    _renderer.Join(*this);
}

void TrailRenderer::OnDisabled() {
    _renderer.Leave(*this);
}

}  // namespace platform
