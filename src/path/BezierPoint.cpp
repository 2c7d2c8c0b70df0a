/*
 * Registers the component's two private fields by name, the position with a placement range.
 */
#include "path/BezierPoint.h"

#include "path/Waypoint.h"

namespace game {

void BezierPoint::Reflect(platform::TypeBuilder<BezierPoint>& type) {
    type.Field("_waypoint", &BezierPoint::_waypoint);
    type.Field("_previousPosition", &BezierPoint::_previousPosition, platform::PlacementRange);
}

}  // namespace game
