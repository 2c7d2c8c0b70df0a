/*
 * Checks the shape of authored JSON for the readers around it: which keys an object holds and
 * whether its numbers lie in a range. Problems are reported through the LoadContext at the place
 * it stands on, and a false result or a null pointer only tells the caller that something was
 * reported. Checking goes on after a failure, so that one pass gathers the errors of a whole
 * value.
 */
#include "platform/data/JsonReader.h"

#include <algorithm>

namespace platform {

namespace {

bool Listed(KeyList keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string ListKeys(KeyList required, KeyList optional) {
    std::string text;
    for (const KeyList keys : {required, optional}) {
        for (const std::string_view key : keys) {
            text += (text.empty() ? "" : ", ") + std::string(key);
        }
    }
    return text;
}

}  // namespace

bool CheckKeys(const Json& value, KeyList required, KeyList optional, LoadContext& context,
               std::string_view what) {
    if (!value.is_object()) {
        context.Error("expected " + std::string(what) + ", found " + DescribeJsonType(value));
        return false;
    }
    bool sound = true;
    for (const std::string_view key : required) {
        // The lookup stands left of && so that a missing key is still reported after an earlier
        // one was.
        sound = FindRequired(value, key, context) != nullptr && sound;
    }
    for (const auto& [key, item] : value.items()) {
        if (!Listed(required, key) && !Listed(optional, key)) {
            auto step = context.Enter(key);
            context.Error("unknown key '" + key + "'; expected one of " + ListKeys(required, optional));
            sound = false;
        }
    }
    return sound;
}

const Json* FindRequired(const Json& object, std::string_view key, LoadContext& context) {
    const auto found = object.find(key);
    if (found == object.end()) {
        context.Error("missing '" + std::string(key) + "'");
        return nullptr;
    }
    return &*found;
}

bool CheckNumbers(const Json& value, const NumberRange& range, LoadContext& context) {
    if (value.is_array()) {
        bool sound = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto step = context.Enter(i);
            // The recursive call comes first for the same reason: with a range of 0 to 10, [[0,
            // 20], [30, 5]] is reported at /0/1 and at /1/0.
            sound = CheckNumbers(value[i], range, context) && sound;
        }
        return sound;
    }
    // A value that is no number passes here, and its type is left to the FieldTraits read.
    if (value.is_number() && !range.Contains(value.get<double>())) {
        context.Error("expected a number " + range.Describe() + ", found " + value.dump());
        return false;
    }
    return true;
}

}  // namespace platform
