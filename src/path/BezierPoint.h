#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

class Waypoint;

// Marks an object of a waypoint's reserve of control points. The running game only tests for its
// presence: a waypoint hides the marked objects of its reserve before it lays out a polygon.
class BezierPoint : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<BezierPoint>& type);

private:
    Waypoint* _waypoint = nullptr;
    platform::Vec3 _previousPosition{0.0f};
};

}  // namespace game
