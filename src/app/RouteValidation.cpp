#include "app/RouteValidation.h"

#include <algorithm>
#include <set>
#include <vector>

#include "path/Waypoint.h"
#include "platform/core/Scene.h"

namespace app {

namespace {

struct PlacedWaypoint {
    const game::Waypoint* waypoint = nullptr;
    std::string place;  // JSON pointer of the component in its file
};

// Walks the authored objects beside the objects built from them: a plain object's components and
// children are built in their authored order. A placed template's own objects belong to the template
// file, which is checked on its own; only the children the placement adds, built after the
// template's, are walked.
void CollectWaypoints(const platform::Json& data, const platform::SceneObject& object,
                      const std::string& place, std::vector<PlacedWaypoint>& found) {
    if (!data.is_object()) {
        return;
    }
    if (!data.contains("template") && data.contains("components")) {
        const platform::Json& components = data["components"];
        for (std::size_t i = 0; i < components.size() && i < object.Components().size(); ++i) {
            if (const auto* waypoint = dynamic_cast<const game::Waypoint*>(object.Components()[i].get())) {
                found.push_back({waypoint, place + "/components/" + std::to_string(i)});
            }
        }
    }
    if (!data.contains("children") || !data["children"].is_array()) {
        return;
    }
    const platform::Json& children = data["children"];
    const auto& built = object.GetTransform().Children();
    if (built.size() < children.size()) {
        return;
    }
    const std::size_t first = built.size() - children.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
        CollectWaypoints(children[i], built[first + i]->Object(), place + "/children/" + std::to_string(i),
                         found);
    }
}

std::vector<PlacedWaypoint> PlacedWaypoints(const platform::Json& document, const platform::Scene& built) {
    std::vector<PlacedWaypoint> found;
    const std::vector<platform::SceneObject*> roots = built.Roots();
    if (document.contains("root")) {
        if (!roots.empty()) {
            CollectWaypoints(document["root"], *roots.front(), "/root", found);
        }
        return found;
    }
    const platform::Json& objects = document["objects"];
    for (std::size_t i = 0; i < objects.size() && i < roots.size(); ++i) {
        CollectWaypoints(objects[i], *roots[i], "/objects/" + std::to_string(i), found);
    }
    return found;
}

// The chain from `start` when it comes back to `start`, else empty.
std::vector<const game::Waypoint*> LoopThrough(const game::Waypoint& start) {
    std::vector<const game::Waypoint*> chain{&start};
    std::set<const game::Waypoint*> passed{&start};
    for (const game::Waypoint* next = start.NextWaypoint(); next != nullptr; next = next->NextWaypoint()) {
        if (next == &start) {
            return chain;
        }
        if (!passed.insert(next).second) {
            return {};  // a loop further on, reported from its own waypoints
        }
        chain.push_back(next);
    }
    return {};
}

std::string Describe(const std::vector<const game::Waypoint*>& loop) {
    std::string text;
    for (const game::Waypoint* waypoint : loop) {
        text += "'" + waypoint->Object().Path() + "' -> ";
    }
    return text + "'" + loop.front()->Object().Path() + "'";
}

}  // namespace

void CheckRoutes(const platform::Json& document, const std::string& file, const platform::Scene& built,
                 platform::LoadErrors& errors) {
    std::set<const game::Waypoint*> reported;
    for (const PlacedWaypoint& placed : PlacedWaypoints(document, built)) {
        const game::Waypoint& waypoint = *placed.waypoint;
        if (!reported.contains(&waypoint)) {
            const std::vector<const game::Waypoint*> loop = LoopThrough(waypoint);
            reported.insert(loop.begin(), loop.end());
            if (!loop.empty()) {
                errors.Add(file, placed.place + "/_nextWaypoint",
                           "the route loops back on itself: " + Describe(loop));
            }
        }
        if (waypoint.Trajectory() == game::TrajectoryType::JumpCurve && waypoint.NextWaypoint() != nullptr &&
            !waypoint.HasJumpArc()) {
            errors.Add(file, placed.place + "/_jumpAngle",
                       "no jump arc reaches '" + waypoint.NextWaypoint()->Object().Path() +
                           "': the next waypoint lies straight above or below, at the same place, or on "
                           "or below the launch line; raise the angle or move the waypoints");
        }
    }
}

}  // namespace app
