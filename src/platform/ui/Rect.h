#pragma once

#include "platform/data/FieldTraits.h"
#include "platform/math/Math.h"

namespace platform {

// An axis-aligned rectangle from its lower-left corner `min` to its upper-right corner `max`.
struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included, so a press on the border of a full-screen rectangle lands inside it.
    bool Contains(Vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    bool operator==(const Rect&) const = default;
};

// Printed (by `inspect`) as {"min": [x, y], "max": [x, y]}; rectangles are computed, never authored.
template <>
struct FieldTraits<Rect> {
    static Json Write(const Rect& value) {
        return {{"min", FieldTraits<Vec2>::Write(value.min)}, {"max", FieldTraits<Vec2>::Write(value.max)}};
    }
};

}  // namespace platform
