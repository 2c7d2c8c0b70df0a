#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/data/FieldTraits.h"
#include "platform/data/LoadContext.h"
#include "platform/data/NumberRange.h"
#include "platform/io/JsonFile.h"

namespace platform {

// Authored JSON objects are read one way everywhere (scenes, templates, assets, settings, input
// scripts): the keys an object may hold are listed once, each stray or missing key is reported at its
// JSON place, and each value is read through FieldTraits under its key, so that the same kind of
// value is checked and described the same way in every file. The place of a child value is entered
// with LoadContext::Enter(key or index); plain data outside the assets reads through a LoadContext
// made with its file name alone.
using KeyList = std::initializer_list<std::string_view>;

// Reports, at the context's current place, a value that is no object ("expected `what`, found an
// array"), each required key it lacks ("missing 'clips'") and each key in neither list ("unknown key
// 'lop'; expected one of name, clip, loop"): a misspelt key would otherwise be ignored silently.
// True when nothing was reported.
bool CheckKeys(const Json& value, KeyList required, KeyList optional, LoadContext& context,
               std::string_view what = "an object");

// Reports each number within `value` that lies outside `range`, at its own place. True when none does.
bool CheckNumbers(const Json& value, const NumberRange& range, LoadContext& context);

// Reads `key` of `object`, when present, into `out` (left as it was when absent, or when malformed).
// False when present and malformed or out of range.
template <class T>
bool ReadOptional(const Json& object, std::string_view key, T& out, LoadContext& context) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return true;
    }
    const std::size_t before = context.Errors().Count();
    auto step = context.Enter(key);
    FieldTraits<T>::Read(*found, out, context);
    return context.Errors().Count() == before;
}

template <class T>
bool ReadOptional(const Json& object, std::string_view key, T& out, const NumberRange& range,
                  LoadContext& context) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return true;
    }
    {
        auto step = context.Enter(key);
        if (!CheckNumbers(*found, range, context)) {
            return false;
        }
    }
    return ReadOptional(object, key, out, context);
}

// The value of `key` in `object`; reports a missing key ("missing 'clips'") and gives nullptr then.
const Json* FindRequired(const Json& object, std::string_view key, LoadContext& context);

// As ReadOptional, and reports a missing key.
template <class T>
bool ReadRequired(const Json& object, std::string_view key, T& out, LoadContext& context) {
    return FindRequired(object, key, context) != nullptr && ReadOptional(object, key, out, context);
}

template <class T>
bool ReadRequired(const Json& object, std::string_view key, T& out, const NumberRange& range,
                  LoadContext& context) {
    return FindRequired(object, key, context) != nullptr && ReadOptional(object, key, out, range, context);
}

}  // namespace platform
