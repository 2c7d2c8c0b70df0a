#pragma once

#include <string>

#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"

namespace platform {
class Scene;
}

namespace app {

// Checks the routes of a file that loaded without errors, once its references are resolved: no chain
// of waypoints may come back to a waypoint it has passed (the hero would run it for ever), and every
// jump needs an arc that reaches its next waypoint. Each fault is reported at the waypoint's place in
// `document`, the file `built` was loaded from.
void CheckRoutes(const platform::Json& document, const std::string& file, const platform::Scene& built,
                 platform::LoadErrors& errors);

}  // namespace app
