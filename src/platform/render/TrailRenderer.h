#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/ServiceMembership.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

namespace platform {

class RenderService;

// One recorded place of a trail: the world position and the scaled time (seconds since the run
// began) at which it was recorded.
struct TrailPoint {
    Vec3 position{0.0f};
    double time = 0.0;
};

// A ribbon behind a moving object. At the end of every frame in which it is live and emitting, the
// render service records the object's world position when it has moved at least
// `_minVertexDistance` from the last recorded point; points older than `_time` seconds of scaled time
// are dropped, so a trail fades with the game's slow motion. The front end draws the points from the
// oldest to the newest and on to the object's current position, `_width` wide in world units.
class TrailRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<TrailRenderer>& type);

    // Forgets every recorded point (a pooled bullet fired anew leaves no streak from its old place).
    void Clear();
    // The live points, oldest first.
    std::span<const TrailPoint> Points() const { return std::span<const TrailPoint>(_points).subspan(_first); }

    float Time() const { return _time; }
    float Width() const { return _width; }
    const Color& GetColor() const { return _color; }
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }

    // The end-of-frame step: drops expired points, then records `position` when due.
    void Record(Vec3 position, double now);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Points reserved when the trail comes to life: a streak of 25 world units at the default
    // vertex distance.
    static constexpr std::size_t ReservedPoints = 256;

    float _time = 1.0f;   // seconds of scaled time a point stays
    float _width = 0.1f;  // world units
    Color _color = Color::White();
    float _minVertexDistance = 0.1f;  // world units
    bool _emitting = true;
    // Points before `_first` have expired. They are dropped in one move once they are half the
    // store, so that a trail recording every frame reuses its storage instead of allocating.
    std::vector<TrailPoint> _points;
    std::size_t _first = 0;
    ServiceMembership<RenderService, TrailRenderer> _renderer;
};

}  // namespace platform
