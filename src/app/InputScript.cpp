/*
 * Reads a JSON list into timed actions and hands each of them out once when its time has come.
 * Load reads the file and leaves the rest to Parse, which checks every item and reports all faulty
 * ones, but yields a script only if none was faulty. TakeDue is then asked once a frame and goes
 * through the whole list, with `_done` marking by index what has been handed out. The list
 * therefore need not be sorted by time.
 */
#include "app/InputScript.h"

#include "platform/data/JsonReader.h"

namespace app {

namespace {

// A frame's real time is a sum of deltas; an action at 0.5 s is due in the frame stamped 0.5.
constexpr double DueTolerance = 1e-9;

// Fills exactly one of `at` and `frame`. TakeDue relies on that: it reads `at` without a check
// whenever `frame` is empty.
bool ReadTiming(const platform::Json& item, InputAction& action, platform::LoadContext& context) {
    const bool hasAt = item.contains("at");
    const bool hasFrame = item.contains("frame");
    // The two are equal when both are given and when neither is, so one test refuses both
    // mistakes.
    if (hasAt == hasFrame) {
        context.Error("an action has either \"at\" (real seconds) or \"frame\"");
        return false;
    }
    if (hasAt) {
        // Kept in a variable so that the step into "at" still stands when an error below is
        // reported with its place.
        auto step = context.Enter("at");
        if (!item["at"].is_number() || item["at"].get<double>() < 0.0) {
            context.Error("expected real seconds from 0 up");
            return false;
        }
        action.at = item["at"].get<double>();
    } else {
        auto step = context.Enter("frame");
        // Only a JSON integer will do: 90 is accepted, 90.0 and 0 are not.
        if (!item["frame"].is_number_integer() || item["frame"].get<long long>() < 1) {
            context.Error("expected a frame number from 1 up");
            return false;
        }
        action.frame = item["frame"].get<long long>();
    }
    return true;
}

bool ReadTap(const platform::Json& tap, InputAction& action, platform::LoadContext& context) {
    if (tap.is_array() && tap.size() == 2 && tap[0].is_number() && tap[1].is_number()) {
        action.kind = InputAction::Kind::TapPoint;
        // The reader reports trouble through the context and not by a result, so an unchanged
        // error count is what tells success.
        const std::size_t before = context.Errors().Count();
        platform::FieldTraits<platform::Vec2>::Read(tap, action.point, context);
        return context.Errors().Count() == before;
    }
    // With both keys present, a size of 2 means there is no third one, so a misspelt extra key is
    // refused and not ignored.
    if (tap.is_object() && tap.contains("object") && tap["object"].is_string() && tap.contains("camera") &&
        tap["camera"].is_string() && tap.size() == 2) {
        action.kind = InputAction::Kind::TapObject;
        action.object = tap["object"].get<std::string>();
        action.camera = tap["camera"].get<std::string>();
        return true;
    }
    context.Error("expected [x, y] in screen pixels or {\"object\": PATH, \"camera\": PATH}");
    return false;
}

bool ReadVerb(const std::string& verb, const platform::Json& value, InputAction& action,
              platform::LoadContext& context) {
    auto step = context.Enter(verb);
    if (verb == "tap") {
        return ReadTap(value, action, context);
    }
    if (verb == "click") {
        if (!value.is_string() || value.get<std::string>().empty()) {
            context.Error("expected the path of a UI element");
            return false;
        }
        action.kind = InputAction::Kind::Click;
        action.object = value.get<std::string>();
        return true;
    }
    // ReadAction has let through no other keys, so what is neither a tap nor a click is "key". A
    // value that is no string becomes an empty result and gets the same message as an unknown
    // name.
    const auto parsed = value.is_string() ? platform::KeyFromName(value.get<std::string>()) : std::nullopt;
    if (!parsed) {
        context.Error("expected a key name such as \"D\", \"7\", \"Space\" or \"Escape\"");
        return false;
    }
    action.kind = InputAction::Kind::Key;
    action.key = *parsed;
    return true;
}

std::optional<InputAction> ReadAction(const platform::Json& item, platform::LoadContext& context) {
    if (!item.is_object()) {
        context.Error("an action is a JSON object");
        return std::nullopt;
    }
    if (!platform::CheckKeys(item, {}, {"at", "frame", "tap", "click", "key"}, context)) {
        return std::nullopt;
    }
    InputAction action;
    if (!ReadTiming(item, action, context)) {
        return std::nullopt;
    }
    // Each verb writes into the same action, so with two of them the later would overwrite the
    // kind of the earlier. The count refuses that: {"at": 1, "tap": [5, 5], "key": "D"} has two
    // verbs, {"at": 1} has none.
    int verbs = 0;
    for (const auto& [key, value] : item.items()) {
        if (key == "at" || key == "frame") {
            continue;
        }
        ++verbs;
        if (!ReadVerb(key, value, action, context)) {
            return std::nullopt;
        }
    }
    if (verbs != 1) {
        context.Error("an action does exactly one of tap, click or key");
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
    platform::LoadContext context(file, errors);
    bool sound = true;
    for (std::size_t i = 0; i < document.size(); ++i) {
        auto step = context.Enter(i);
        auto action = ReadAction(document[i], context);
        if (action) {
            script._actions.push_back(*action);
        } else {
            // The loop goes on after a faulty action so that one load reports the errors of all of
            // them.
            sound = false;
        }
    }
    if (!sound) {
        return std::nullopt;
    }
    // One flag for each action, set up only after the list is complete, as TakeDue uses the same
    // index for both.
    script._done.assign(script._actions.size(), false);
    return script;
}

std::vector<InputAction> InputScript::TakeDue(std::uint64_t frame, double real) {
    std::vector<InputAction> due;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        const InputAction& action = _actions[i];
        // An action is due from its moment on, not only in the exact frame, so one whose time
        // falls between two frames goes out with the later one. ReadTiming has kept the frame
        // number at 1 or more, so the cast to unsigned cannot wrap.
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
