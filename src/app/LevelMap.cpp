/*
 * Reduces a loaded scene to what a map seen from above needs: a numbered route, marks for
 * characters and props, and coloured outlines of the scenery. Read gathers the active waypoints
 * and RouteOf follows their links into stops. A SceneReader then walks down from the scene's roots
 * and decides for each object whether it becomes a mark, is left out, or gives its outlines and
 * passes the walk on to its children. World x and z span the map, and height is kept only to order
 * the outlines.
 */
#include "app/LevelMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "characters/Character.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/data/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace app {

namespace {

// Scenery without a colour of its own.
constexpr platform::Color PlainGrey{0.5f, 0.5f, 0.5f, 1.0f};
// Round shapes are outlined by this many points.
constexpr int RoundCorners = 20;

// The cases rank: a jump wins over the surface, and a wall wins over a Bézier curve, so a curved
// run along a wall is drawn as a wall run.
RouteStroke StrokeOf(const game::Waypoint& waypoint) {
    if (waypoint.Trajectory() == game::TrajectoryType::JumpCurve) {
        return RouteStroke::Jump;
    }
    switch (waypoint.Surface()) {
        case game::InteractableSurface::WallRight:
            return RouteStroke::WallRight;
        case game::InteractableSurface::WallLeft:
            return RouteStroke::WallLeft;
        default:
            return waypoint.Trajectory() == game::TrajectoryType::BezierCurve ? RouteStroke::BezierCurve
                                                                              : RouteStroke::Floor;
    }
}

float PathLength(const std::vector<platform::Vec3>& path) {
    float length = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i) {
        length += glm::distance(path[i - 1], path[i]);
    }
    return length;
}

// Sets the stop's attack point: the point after `(1 - threshold)` of the path's length, where
// `threshold` of it is still to run, as the traversal measures what remains.
void PlaceAttackPoint(RouteStop& stop, float threshold) {
    // For a path of length 10 and a threshold of 0.3 this is 7. With segments of 4 and 6, the
    // first uses up 4 and the point lies 3 into the second, half way along it.
    float toGo = PathLength(stop.path) * (1.0f - std::clamp(threshold, 0.0f, 1.0f));
    for (std::size_t i = 1; i < stop.path.size(); ++i) {
        const platform::Vec3 along = stop.path[i] - stop.path[i - 1];
        const float step = glm::length(along);
        // Two points in the same place give no direction, and dividing by their distance would
        // fill the stop with invalid numbers.
        if (step <= 0.0f) {
            continue;
        }
        // Written on each segment and not just the last one reached: if rounding leaves a little
        // of `toGo` after the final segment, the stop already holds the path's end. The limit of 1
        // keeps the point from running past its segment.
        stop.attackPoint = glm::mix(stop.path[i - 1], stop.path[i], std::min(toGo / step, 1.0f));
        stop.attackDirection = along / step;
        if (toGo <= step) {
            return;
        }
        toGo -= step;
    }
}

RouteStop StopOf(const game::Waypoint& waypoint, int number) {
    RouteStop stop;
    stop.number = number;
    stop.name = waypoint.Object().Name();
    stop.position = waypoint.Position();
    for (const game::Subpoint& point : waypoint.PathToNext()) {
        stop.path.push_back(point.Position());
    }
    stop.stroke = StrokeOf(waypoint);
    // A stop without targets, or whose path has no segment to measure, keeps its attack point as
    // RouteStop sets it up.
    if (!waypoint.Targets().empty() && stop.path.size() >= 2) {
        PlaceAttackPoint(stop, waypoint.AttackThreshold());
    }
    return stop;
}

// The waypoints of the scene in route order: each chain from a waypoint that no other one leads to,
// in load order, then what is left (a chain that only loops), each waypoint once.
std::vector<RouteStop> RouteOf(const std::vector<game::Waypoint*>& waypoints) {
    // Each waypoint that some other or itself leads to. The end of a chain adds a null pointer,
    // which equals no waypoint and so hides none.
    std::set<const game::Waypoint*> led;
    for (const game::Waypoint* waypoint : waypoints) {
        led.insert(waypoint->NextWaypoint());
    }
    std::vector<const game::Waypoint*> heads;
    for (const game::Waypoint* waypoint : waypoints) {
        if (led.count(waypoint) == 0) {
            heads.push_back(waypoint);
        }
    }
    // All waypoints follow the true heads, and `seen` skips those already placed. With A to B, and
    // C and D leading to each other, only A is a head; the added list then starts the loop at C,
    // giving A, B, C, D.
    heads.insert(heads.end(), waypoints.begin(), waypoints.end());
    std::vector<RouteStop> route;
    std::set<const game::Waypoint*> seen;
    for (const game::Waypoint* head : heads) {
        // The insertion fails on a waypoint already in the route, which ends a loop and also a
        // chain that runs into an earlier one.
        for (const game::Waypoint* at = head; at != nullptr && seen.insert(at).second;
             at = at->NextWaypoint()) {
            route.push_back(StopOf(*at, static_cast<int>(route.size()) + 1));
        }
    }
    return route;
}

// Points of the shape's surface in its local frame, enough to outline it from above.
std::vector<platform::Vec3> LocalOutlinePoints(platform::MeshShape shape) {
    std::vector<platform::Vec3> points;
    if (shape == platform::MeshShape::Box || shape == platform::MeshShape::Plane) {
        // In its own frame a box is a cube of side 1 and a plane a flat square of side 10. The
        // plane's two heights are both 0, so its corners come twice and Hull drops the repeats.
        const float half = shape == platform::MeshShape::Box ? 0.5f : 5.0f;
        const float halfHeight = shape == platform::MeshShape::Box ? 0.5f : 0.0f;
        for (const float x : {-half, half}) {
            for (const float y : {-halfHeight, halfHeight}) {
                for (const float z : {-half, half}) {
                    points.emplace_back(x, y, z);
                }
            }
        }
        return points;
    }
    // The remaining shapes are outlined as upright cylinders of radius 0.5, with a height of 2 for
    // a capsule or cylinder and 1 otherwise. Standing straight they give the right circle from
    // above; a tilted one with rounded ends comes out a little too large.
    const bool tall = shape == platform::MeshShape::Capsule || shape == platform::MeshShape::Cylinder;
    const float halfHeight = tall ? 1.0f : 0.5f;
    for (int i = 0; i < RoundCorners; ++i) {
        const float angle = 2.0f * glm::pi<float>() * static_cast<float>(i) / RoundCorners;
        for (const float y : {-halfHeight, halfHeight}) {
            points.emplace_back(0.5f * std::cos(angle), y, 0.5f * std::sin(angle));
        }
    }
    return points;
}

// Positive when the turn from o through a to b is to the left, negative to the right, and 0 when
// the three lie on a line.
float Cross(platform::Vec2 o, platform::Vec2 a, platform::Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull (monotone chain), counter-clockwise.
std::vector<platform::Vec2> Hull(std::vector<platform::Vec2> points) {
    // The chains are built from left to right and back, so equal x must be ordered by y as well.
    std::sort(points.begin(), points.end(),
              [](platform::Vec2 a, platform::Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) {
        return points;
    }
    std::vector<platform::Vec2> hull(points.size() * 2);
    std::size_t count = 0;
    for (const platform::Vec2& point : points) {
        // Zero is dropped along with right turns, which removes repeated points and points within
        // an edge: of (0,0), (1,0), (2,0) the middle one goes.
        while (count >= 2 && Cross(hull[count - 2], hull[count - 1], point) <= 0.0f) {
            --count;
        }
        hull[count++] = point;
    }
    // The way back may not remove points of the finished lower chain. It begins one short of the
    // last point, which that chain already holds.
    const std::size_t lower = count + 1;
    for (auto point = points.rbegin() + 1; point != points.rend(); ++point) {
        while (count >= lower && Cross(hull[count - 2], hull[count - 1], *point) <= 0.0f) {
            --count;
        }
        hull[count++] = *point;
    }
    // The way back ends on the starting point, which would otherwise stand in the outline twice.
    hull.resize(count - 1);
    return hull;
}

std::optional<Footprint> FootprintOf(const platform::MeshRenderer& renderer) {
    const platform::MeshShape shape = renderer.GetMesh().Shape();
    // Hidden renderers and the shapes that LocalOutlinePoints has no points for give no outline.
    if (!renderer.Enabled() || shape == platform::MeshShape::None || shape == platform::MeshShape::Quad ||
        shape == platform::MeshShape::Asset) {
        return std::nullopt;
    }
    Footprint footprint;
    footprint.top = -std::numeric_limits<float>::infinity();
    std::vector<platform::Vec2> seen;
    for (const platform::Vec3& local : LocalOutlinePoints(shape)) {
        // Points are taken to the world before they are flattened, so rotation, tilt and scale all
        // show in the outline. World z becomes the outline's y.
        const platform::Vec3 world = renderer.GetTransform().TransformPoint(local);
        seen.emplace_back(world.x, world.z);
        footprint.top = std::max(footprint.top, world.y);
    }
    footprint.outline = Hull(std::move(seen));
    const auto material = renderer.SharedMaterial();
    footprint.color =
        material != nullptr && material->HasProperty("_Color") ? material->GetColor("_Color") : PlainGrey;
    // A plane standing exactly upright flattens to a line, for which Hull returns only two points;
    // it covers no area and is left out.
    if (footprint.outline.size() < 3 || !std::isfinite(footprint.top)) {
        return std::nullopt;
    }
    return footprint;
}

// "Barrel", "Barrel A": the name is the word, or the word and more after a space.
bool NamedAs(const std::string& name, std::string_view word) {
    // "Barrel A" matches "Barrel", but "Barrels" and "Barrel2" do not. The character after the
    // word is read only when the name is longer than the word.
    return name.compare(0, word.size(), word) == 0 &&
           (name.size() == word.size() || name[word.size()] == ' ');
}

class SceneReader {
public:
    // The type lookups may come back null, in which case Carries answers false and only the names
    // tell props. The two lists are held by reference and must outlive the reader.
    SceneReader(const platform::TypeRegistry& types, std::vector<MapMark>& marks,
                std::vector<Footprint>& footprints)
        : _barrel(types.Find("Barrel")), _box(types.Find("Box")), _marks(marks), _footprints(footprints) {}

    // `authoredProp` tells whether a prop may be known by its name here: at the top of the scene or
    // in a plain group there, where the levels place their props; deeper down a "Barrel" is a part
    // of something else (a gun's).
    void Visit(const platform::SceneObject& object, bool authoredProp) {
        // Ends the walk for the whole branch, not just this object.
        if (!object.ActiveInHierarchy()) {
            return;
        }
        // A marked object stands for everything below it: its children give neither outlines nor
        // marks of their own.
        if (const std::optional<MapMarkKind> kind = MarkOf(object, authoredProp)) {
            const platform::Transform& transform = object.GetTransform();
            _marks.push_back({*kind, transform.Position(), transform.Forward()});
            return;
        }
        // Characters, the hero's rig and anything animated move: they are no scenery.
        if (object.GetComponent<game::Character>() != nullptr ||
            object.GetComponent<game::WaypointsHandler>() != nullptr ||
            object.GetComponent<platform::AnimationController>() != nullptr) {
            return;
        }
        for (const platform::MeshRenderer* renderer : object.GetComponents<platform::MeshRenderer>()) {
            if (std::optional<Footprint> footprint = FootprintOf(*renderer)) {
                _footprints.push_back(std::move(*footprint));
            }
        }
        // The permission is handed down only through objects without components, and only while it
        // still holds. A "Barrel" inside two nested plain groups counts; one below an object with
        // a renderer does not, unless it carries the component.
        const bool group = authoredProp && object.Components().empty();
        for (const platform::Transform* child : object.GetTransform().Children()) {
            Visit(child->Object(), group);
        }
    }

private:
    bool Carries(const platform::SceneObject& object, const platform::TypeInfo* type) const {
        if (type == nullptr) {
            return false;
        }
        return std::any_of(object.Components().begin(), object.Components().end(),
                           [type](const auto& component) { return type->isInstance(*component); });
    }

    std::optional<MapMarkKind> MarkOf(const platform::SceneObject& object, bool authoredProp) const {
        // Components are asked before names, so an enemy whose object is called "Box" is still
        // marked as an enemy.
        if (object.GetComponent<game::Enemy>() != nullptr) {
            return MapMarkKind::Enemy;
        }
        if (object.GetComponent<game::Hostage>() != nullptr) {
            return MapMarkKind::Hostage;
        }
        const std::string& name = object.Name();
        if (Carries(object, _barrel) || (authoredProp && NamedAs(name, "Barrel"))) {
            return MapMarkKind::Barrel;
        }
        if (Carries(object, _box) || (authoredProp && (NamedAs(name, "Box") || NamedAs(name, "Crate")))) {
            return MapMarkKind::Box;
        }
        return std::nullopt;
    }

    const platform::TypeInfo* _barrel;
    const platform::TypeInfo* _box;
    std::vector<MapMark>& _marks;
    std::vector<Footprint>& _footprints;
};

}  // namespace

LevelMap LevelMap::Read(const platform::Scene& scene, const platform::TypeRegistry& types) {
    LevelMap map;
    map._name = scene.Name();
    map._buildIndex = scene.BuildIndex();
    std::vector<game::Waypoint*> waypoints;
    for (const auto& object : scene.Objects()) {
        // Leaves inactive waypoints out as starting points, though RouteOf still includes one that
        // an active waypoint leads to. The scene's flat object list is used, so waypoints at any
        // depth are found.
        if (!object->ActiveInHierarchy()) {
            continue;
        }
        for (game::Waypoint* waypoint : object->GetComponents<game::Waypoint>()) {
            waypoints.push_back(waypoint);
        }
    }
    map._route = RouteOf(waypoints);
    SceneReader reader(types, map._marks, map._footprints);
    for (const platform::SceneObject* root : scene.Roots()) {
        reader.Visit(*root, true);
    }
    // Lowest tops come first, so drawing the list in order puts higher things over lower ones. The
    // stable sort keeps outlines of equal height in the order of the walk, which makes the result
    // repeatable.
    std::stable_sort(map._footprints.begin(), map._footprints.end(),
                     [](const Footprint& a, const Footprint& b) { return a.top < b.top; });
    return map;
}

}  // namespace app
