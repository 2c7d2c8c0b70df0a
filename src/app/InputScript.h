#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Keyboard.h"
#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"

namespace app {

// One timed action of an input script.
struct InputAction {
    enum class Kind { TapPoint, TapObject, Click, Key };

    Kind kind = Kind::TapPoint;
    std::optional<double> at;          // real seconds: the first frame whose trace `real` reaches it
    std::optional<long long> frame;    // or a frame number, as the trace counts frames (from 1)
    platform::Vec2 point{0.0f};        // TapPoint: screen pixels from the bottom-left corner
    std::string object;                // TapObject: the object's path; Click: the UI element's path
    std::string camera;                // TapObject: the camera's path
    platform::Key key = platform::Key::Space;
};

// A JSON list of timed actions: {"at": 1.5, "tap": [x, y]}, {"frame": 90, "tap": {"object": P,
// "camera": C}}, {"at": 2, "click": "UI PATH"}, {"at": 3, "key": "D"}.
class InputScript {
public:
    static std::optional<InputScript> Load(const std::filesystem::path& file, platform::LoadErrors& errors);
    static std::optional<InputScript> Parse(const platform::Json& document, const std::string& file,
                                            platform::LoadErrors& errors);

    // The actions that fall due in the frame numbered `frame` whose trace time is `real`, in script
    // order; each action is handed out once.
    std::vector<InputAction> TakeDue(std::uint64_t frame, double real);
    bool Empty() const { return _actions.empty(); }

private:
    std::vector<InputAction> _actions;
    std::vector<bool> _done;
};

}  // namespace app
