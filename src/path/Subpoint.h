#pragma once

#include "platform/data/FieldTraits.h"
#include "platform/math/Math.h"

namespace game {

// One point of a waypoint's computed path, in world coordinates.
class Subpoint {
public:
    explicit Subpoint(platform::Vec3 position) : _position(position) {}

    platform::Vec3 Position() const { return _position; }

private:
    platform::Vec3 _position;
};

}  // namespace game

namespace platform {

// Computed paths are printed by `inspect`, never authored: a point prints as its position.
template <>
struct FieldTraits<game::Subpoint> {
    static Json Write(const game::Subpoint& point) { return FieldTraits<Vec3>::Write(point.Position()); }
};

}  // namespace platform
