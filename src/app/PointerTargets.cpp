/*
 * Turns object paths and world points into screen points, and screen points into taps. The
 * functions that take paths look the object up first and return either a point or the reason in
 * `error`; those that go through a camera accept a point only in front of it and on the screen.
 * Finding a point queues nothing: PushTap is what fills the engine's pointer queue.
 */
#include "app/PointerTargets.h"

#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutTransform.h"

namespace app {

namespace {

// The object at a path from a scene root: in the loaded scene, else among the objects kept across loads.
platform::SceneObject* FindObject(platform::Engine& engine, const std::string& path) {
    // The loaded scene goes first, so its object wins when the kept scene has one at the same
    // path; with no active scene only the kept one is searched.
    if (platform::Scene* scene = engine.Scenes().ActiveScene()) {
        if (platform::SceneObject* found = scene->Find(path)) {
            return found;
        }
    }
    return engine.Scenes().KeptScene().Find(path);
}

// The edges count as on the screen: on a 1080 by 1920 screen x = 1080 passes and x = 1080.5 does
// not. Depth is not looked at, so callers test z themselves.
bool OnScreen(platform::Vec3 point, platform::Vec2 screen) {
    return point.x >= 0.0f && point.y >= 0.0f && point.x <= screen.x && point.y <= screen.y;
}

std::string Describe(platform::Vec2 point) {
    std::ostringstream text;
    text << "(" << point.x << ", " << point.y << ")";
    return text.str();
}

}  // namespace

std::optional<platform::Vec2> ScreenPointOfElement(platform::Engine& engine, const std::string& path,
                                                   std::string& error) {
    const platform::SceneObject* element = FindObject(engine, path);
    if (element == nullptr) {
        error = "cannot click '" + path + "': no object has that path";
        return std::nullopt;
    }
    if (!element->ActiveInHierarchy()) {
        error = "cannot click '" + path + "': the object is inactive";
        return std::nullopt;
    }
    const platform::Canvas* canvas = element->GetComponentInParent<platform::Canvas>();
    if (canvas == nullptr || !canvas->IsLive()) {
        error = "cannot click '" + path + "': the object is on no live canvas";
        return std::nullopt;
    }
    return platform::LayoutFrame::Of(*element).ScreenRect().Center();
}

std::optional<platform::Vec2> VisibleScreenPoint(const platform::Engine& engine,
                                                 const platform::Camera& camera, platform::Vec3 world) {
    const platform::Vec3 point = camera.WorldToScreenPoint(world);
    // A point behind the camera can still project to an x and y within the screen, so the depth
    // has to be tested too.
    if (point.z <= 0.0f || !OnScreen(point, engine.ScreenSize())) {
        return std::nullopt;
    }
    return platform::Vec2(point);
}

void PushTap(platform::Engine& engine, platform::Vec2 point) {
    // Down is queued before Up, and both carry pointer id 0 and the same point, so they make one
    // press without a drag.
    engine.Pointer().Push({platform::PointerAction::Down, point, 0});
    engine.Pointer().Push({platform::PointerAction::Up, point, 0});
}

std::optional<platform::Vec2> ScreenPointOfObject(platform::Engine& engine, const std::string& objectPath,
                                                  const std::string& cameraPath, std::string& error) {
    const platform::SceneObject* object = FindObject(engine, objectPath);
    if (object == nullptr) {
        error = "cannot tap '" + objectPath + "': no object has that path";
        return std::nullopt;
    }
    const platform::SceneObject* cameraObject = FindObject(engine, cameraPath);
    const platform::Camera* camera =
        cameraObject != nullptr ? cameraObject->GetComponent<platform::Camera>() : nullptr;
    if (camera == nullptr) {
        error = "cannot tap '" + objectPath + "': '" + cameraPath + "' is no camera";
        return std::nullopt;
    }
    const platform::Vec3 point = camera->WorldToScreenPoint(object->GetTransform().Position());
    const platform::Vec2 screen = engine.ScreenSize();
    // Depth is tested before the edges, so an object behind the camera is reported as such
    // whatever its x and y.
    if (point.z <= 0.0f) {
        error = "cannot tap '" + objectPath + "': it is behind the camera '" + cameraPath + "'";
        return std::nullopt;
    }
    if (!OnScreen(point, screen)) {
        error = "cannot tap '" + objectPath + "': the camera '" + cameraPath +
                "' sees it off the screen, at " + Describe(platform::Vec2(point));
        return std::nullopt;
    }
    return platform::Vec2(point);
}

}  // namespace app
