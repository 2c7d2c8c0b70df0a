#pragma once

#include <string>
#include <vector>

#include "platform/io/JsonFile.h"

namespace platform {
class Engine;
class SceneObject;
}

namespace app {

// The object at `path` (names from a scene root) in the loaded scene, else among the kept objects;
// nullptr when neither holds it.
platform::SceneObject* FindLoadedObject(platform::Engine& engine, const std::string& path);

// The reflected state of an object: its header, and for each component its authored fields and
// printed properties, as `inspect` shows them.
platform::Json DescribeObject(const platform::Engine& engine, const platform::SceneObject& object);

// The named objects (paths from a scene root) of the loaded scene or of the kept objects; every
// object when no path is given. Unknown paths are listed under "missing".
platform::Json DescribeObjects(platform::Engine& engine, const std::vector<std::string>& paths);

}  // namespace app
