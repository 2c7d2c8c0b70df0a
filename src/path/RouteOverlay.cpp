/*
 * Builds the debug picture of one waypoint's segment and hands it to the render service under the
 * waypoint's address. Publish and Withdraw must therefore receive the same waypoint object, and
 * both do nothing when the engine has no render service. ShapesOf only assembles data and needs no
 * renderer.
 */
#include "path/RouteOverlay.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "path/Waypoint.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderService.h"

namespace game {

namespace {

const platform::Color DotColor = platform::Color::White();

platform::DebugShapes* ShapesIn(const Waypoint& waypoint) {
    auto* render = waypoint.GetEngine().Service<platform::RenderService>();
    return render != nullptr ? &render->Shapes() : nullptr;
}

}  // namespace

platform::Color RouteOverlay::SurfaceColor(InteractableSurface surface) {
    switch (surface) {
        case InteractableSurface::WallRight:
            return {1.0f, 0.15f, 0.75f, 1.0f};  // magenta
        case InteractableSurface::WallLeft:
            return {0.1f, 0.95f, 0.25f, 1.0f};  // green
        // Covers Floor, and gives a color to a value outside the enumeration too.
        default:
            return {1.0f, 0.45f, 0.0f, 1.0f};  // orange
    }
}

platform::DebugShapeSet RouteOverlay::ShapesOf(const Waypoint& waypoint) {
    platform::DebugShapeSet shapes;
    shapes.dots.push_back({waypoint.Position(), DotColor, WaypointDotSize});
    // A waypoint without a path shows its own dot and no line.
    if (waypoint.PathToNext().empty()) {
        return shapes;
    }
    const std::vector<Subpoint>& path = waypoint.PathToNext();
    platform::DebugLineStrip line{{}, SurfaceColor(waypoint.Surface())};
    for (const Subpoint& point : path) {
        line.points.push_back(point.Position());
    }
    shapes.strips.push_back(std::move(line));
    // A jump's ends are the two waypoints, which show their own dots.
    if (waypoint.Trajectory() == TrajectoryType::JumpCurve) {
        // Five points get dots at indices 1, 2 and 3; two or fewer get none.
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            shapes.dots.push_back({path[i].Position(), DotColor, JumpSampleDotSize});
        }
    }
    return shapes;
}

void RouteOverlay::Publish(const Waypoint& waypoint) {
    if (platform::DebugShapes* shapes = ShapesIn(waypoint)) {
        shapes->Publish(&waypoint, ShapesOf(waypoint));
    }
}

void RouteOverlay::Withdraw(const Waypoint& waypoint) {
    // The waypoint is asked for its engine here, so it must still be alive when withdrawn.
    if (platform::DebugShapes* shapes = ShapesIn(waypoint)) {
        shapes->Withdraw(&waypoint);
    }
}

}  // namespace game
