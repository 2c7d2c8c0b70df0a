#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace platform {
class Scene;
class TypeRegistry;
}  // namespace platform

namespace app {

// How a stretch of route is drawn on a map: the shape of its path where that matters most (in the
// air, or on a curve), else the surface run on.
enum class RouteStroke { Floor, BezierCurve, Jump, WallRight, WallLeft };

// What a mark on the map stands for.
enum class MapMarkKind { Enemy, Hostage, Barrel, Box };

// One waypoint in route order, with the path computed to the next one (empty on the last).
struct RouteStop {
    int number = 0;  // 1 for the first waypoint of the route
    std::string name;
    platform::Vec3 position{0.0f};
    std::vector<platform::Vec3> path;
    RouteStroke stroke = RouteStroke::Floor;
    // Where along the path combat may begin: the point with the waypoint's attack threshold of the
    // path's length still to run. Only on a segment with targets.
    std::optional<platform::Vec3> attackPoint;
    platform::Vec3 attackDirection{0.0f, 0.0f, 1.0f};  // unit; the way the path runs there
};

struct MapMark {
    MapMarkKind kind = MapMarkKind::Enemy;
    platform::Vec3 position{0.0f};
    platform::Vec3 forward{0.0f, 0.0f, 1.0f};
};

// The ground plan of a piece of scenery: its outline seen from above (x, z), how high its top is
// (world units), and its material's colour.
struct Footprint {
    std::vector<platform::Vec2> outline;
    float top = 0.0f;
    platform::Color color;
};

// What a top-down map shows of a loaded level, read once its waypoints have computed their paths:
// the route in order, the characters and props as marks, and the scenery as footprints.
class LevelMap {
public:
    // Reads the active objects of `scene`. Props are found by their component types "Barrel" and
    // "Box" when `types` knows them, and by their names ("Barrel…", "Crate…", "Box…") at the top of
    // the scene or in a plain group there. Nothing below a mark, a character, the hero's rig or an
    // animated object is read: those move, and their parts are no scenery.
    static LevelMap Read(const platform::Scene& scene, const platform::TypeRegistry& types);

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    const std::vector<RouteStop>& Route() const { return _route; }
    const std::vector<MapMark>& Marks() const { return _marks; }
    const std::vector<Footprint>& Footprints() const { return _footprints; }

private:
    std::string _name;
    int _buildIndex = -1;
    std::vector<RouteStop> _route;
    std::vector<MapMark> _marks;
    std::vector<Footprint> _footprints;  // lowest top first
};

}  // namespace app
