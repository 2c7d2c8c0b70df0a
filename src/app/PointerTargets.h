#pragma once

#include <optional>
#include <string>

#include "platform/math/Math.h"

namespace platform {
class Camera;
class Engine;
}  // namespace platform

namespace app {

// The screen point (pixels from the bottom-left) at which a scripted click presses a UI element:
// the centre of its rectangle. nullopt, with `error` set, when there is no such element.
std::optional<platform::Vec2> ScreenPointOfElement(platform::Engine& engine, const std::string& path,
                                                   std::string& error);
// Where `camera` sees the world point on the screen; nullopt when it lies behind the camera or
// beyond the screen's edge.
std::optional<platform::Vec2> VisibleScreenPoint(const platform::Engine& engine,
                                                 const platform::Camera& camera, platform::Vec3 world);
// A tap at a screen point: a press and a release in the pointer queue, dispatched this frame.
void PushTap(platform::Engine& engine, platform::Vec2 point);
// Where `camera` sees the object's position on the screen.
std::optional<platform::Vec2> ScreenPointOfObject(platform::Engine& engine, const std::string& objectPath,
                                                  const std::string& cameraPath, std::string& error);

}  // namespace app
