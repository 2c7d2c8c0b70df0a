#pragma once

#include "path/PathTypes.h"
#include "platform/math/Color.h"
#include "platform/render/DebugShapes.h"

namespace game {

class Waypoint;

// How a waypoint shows in the window's route overlay, so that an author sees the route they made:
// its computed path as a line in the colour of the surface run on along it, the waypoint itself as a
// large dot, and each sample between the ends of a jump as a small dot. The overlay is the window's own: what
// is published here never changes the game.
class RouteOverlay {
public:
    // Pixels across on the screen.
    static constexpr float WaypointDotSize = 14.0f;
    static constexpr float JumpSampleDotSize = 9.0f;

    // One colour a surface, each clear against the others and over the grey floor and blue sky.
    static platform::Color SurfaceColor(InteractableSurface surface);
    static platform::DebugShapeSet ShapesOf(const Waypoint& waypoint);
    // Replaces the waypoint's shapes in the engine's render service (nothing without one).
    static void Publish(const Waypoint& waypoint);
    static void Withdraw(const Waypoint& waypoint);
};

}  // namespace game
