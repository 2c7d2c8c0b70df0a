#include "app/InputScript.h"

namespace app {

namespace {

// A frame's real time is a sum of deltas; an action at 0.5 s is due in the frame stamped 0.5.
constexpr double DueTolerance = 1e-9;

bool ReadTiming(const platform::Json& item, InputAction& action, const std::string& file, const std::string& path,
                platform::LoadErrors& errors) {
    const bool hasAt = item.contains("at");
    const bool hasFrame = item.contains("frame");
    if (hasAt == hasFrame) {
        errors.Add(file, path, "an action has either \"at\" (real seconds) or \"frame\"");
        return false;
    }
    if (hasAt) {
        if (!item["at"].is_number() || item["at"].get<double>() < 0.0) {
            errors.Add(file, path + "/at", "expected real seconds from 0 up");
            return false;
        }
        action.at = item["at"].get<double>();
    } else {
        if (!item["frame"].is_number_integer() || item["frame"].get<long long>() < 1) {
            errors.Add(file, path + "/frame", "expected a frame number from 1 up");
            return false;
        }
        action.frame = item["frame"].get<long long>();
    }
    return true;
}

bool ReadTap(const platform::Json& tap, InputAction& action, const std::string& file, const std::string& path,
             platform::LoadErrors& errors) {
    if (tap.is_array() && tap.size() == 2 && tap[0].is_number() && tap[1].is_number()) {
        action.kind = InputAction::Kind::TapPoint;
        action.point = {tap[0].get<float>(), tap[1].get<float>()};
        return true;
    }
    if (tap.is_object() && tap.contains("object") && tap["object"].is_string() && tap.contains("camera") &&
        tap["camera"].is_string() && tap.size() == 2) {
        action.kind = InputAction::Kind::TapObject;
        action.object = tap["object"].get<std::string>();
        action.camera = tap["camera"].get<std::string>();
        return true;
    }
    errors.Add(file, path + "/tap", "expected [x, y] in screen pixels or {\"object\": PATH, \"camera\": PATH}");
    return false;
}

std::optional<InputAction> ReadAction(const platform::Json& item, const std::string& file, const std::string& path,
                                      platform::LoadErrors& errors) {
    if (!item.is_object()) {
        errors.Add(file, path, "an action is a JSON object");
        return std::nullopt;
    }
    InputAction action;
    if (!ReadTiming(item, action, file, path, errors)) {
        return std::nullopt;
    }
    int verbs = 0;
    for (const auto& [key, value] : item.items()) {
        if (key == "at" || key == "frame") {
            continue;
        }
        ++verbs;
        const std::string place = path + "/" + key;
        if (key == "tap") {
            if (!ReadTap(value, action, file, path, errors)) {
                return std::nullopt;
            }
        } else if (key == "click") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                errors.Add(file, place, "expected the path of a UI element");
                return std::nullopt;
            }
            action.kind = InputAction::Kind::Click;
            action.object = value.get<std::string>();
        } else if (key == "key") {
            const auto parsed = value.is_string() ? platform::KeyFromName(value.get<std::string>()) : std::nullopt;
            if (!parsed) {
                errors.Add(file, place, "expected a key name such as \"D\", \"7\", \"Space\" or \"Escape\"");
                return std::nullopt;
            }
            action.kind = InputAction::Kind::Key;
            action.key = *parsed;
        } else {
            errors.Add(file, place, "unknown action '" + key + "'; expected tap, click or key");
            return std::nullopt;
        }
    }
    if (verbs != 1) {
        errors.Add(file, path, "an action does exactly one of tap, click or key");
        return std::nullopt;
    }
    return action;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, platform::LoadErrors& errors) {
    const auto document = platform::ReadJsonFile(file, file.string(), errors);
    if (!document) {
        return std::nullopt;
    }
    return Parse(*document, file.string(), errors);
}

std::optional<InputScript> InputScript::Parse(const platform::Json& document, const std::string& file,
                                              platform::LoadErrors& errors) {
    if (!document.is_array()) {
        errors.Add(file, "", "an input script is a JSON list of actions");
        return std::nullopt;
    }
    InputScript script;
    bool sound = true;
    for (std::size_t i = 0; i < document.size(); ++i) {
        auto action = ReadAction(document[i], file, "/" + std::to_string(i), errors);
        if (action) {
            script._actions.push_back(*action);
        } else {
            sound = false;
        }
    }
    if (!sound) {
        return std::nullopt;
    }
    script._done.assign(script._actions.size(), false);
    return script;
}

std::vector<InputAction> InputScript::TakeDue(std::uint64_t frame, double real) {
    std::vector<InputAction> due;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        const InputAction& action = _actions[i];
        const bool ready = action.frame ? static_cast<std::uint64_t>(*action.frame) <= frame
                                        : *action.at <= real + DueTolerance;
        if (ready && !_done[i]) {
            _done[i] = true;
            due.push_back(action);
        }
    }
    return due;
}

}  // namespace app
