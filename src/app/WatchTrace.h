#pragma once

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/engine/EngineService.h"
#include "platform/io/JsonFile.h"

namespace platform {
class Engine;
class SceneObject;
struct PropertyInfo;
struct TypeInfo;
}  // namespace platform

namespace app {

// Writes a `watch` trace record for each watched object at the end of every frame, after the late
// every-frame calls and before a requested scene load, so that a record shows the frame's final
// world pose: position in world units, rotation as Euler degrees in [0, 360). A watch with a
// property adds the property's value, read as `inspect` prints it, under "value" (null when the
// object has no component of the type). A path that names no object in this frame gives a record
// with "missing": true, so that a gap in an object's life shows in the frame it happens.
class WatchTrace : public platform::EngineService {
public:
    // Throws UsageError when a watch names a type that is not registered, or a property the type
    // does not reflect: a run could never read it.
    WatchTrace(platform::Engine& engine, const std::vector<WatchRequest>& watches);

    void OnEndOfFrame() override;

private:
    struct Watch {
        std::string path;
        const platform::TypeInfo* type = nullptr;  // null for a watch of the pose alone
        const platform::PropertyInfo* property = nullptr;
    };

    void WriteRecord(const Watch& watch);
    static platform::Json ReadValue(const Watch& watch, const platform::SceneObject& object);

    platform::Engine& _engine;
    std::vector<Watch> _watches;
};

}  // namespace app
