#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/io/LoadErrors.h"

namespace platform {

using Json = nlohmann::json;

// Objects and arrays within one another, at most. Scene objects nest 256 deep at most, each two levels
// of JSON ("children": [{...}]), with room to spare for their components' values.
inline constexpr std::size_t MaxJsonNesting = 2048;

// Reads and parses a JSON file. A missing or unreadable file, or a syntax error (reported with its
// line and column), becomes an error under `displayName`; so do a key given twice in one object, a
// number beyond a double's range and values nested beyond MaxJsonNesting (reported at their JSON
// place). Nothing throws.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadErrors& errors);
// Parses JSON text the same way.
std::optional<Json> ParseJson(const std::string& text, const std::string& displayName, LoadErrors& errors);

// One key or index as a segment of a JSON pointer: '~' → "~0", '/' → "~1".
std::string EscapePointerSegment(std::string_view segment);

// A short description of a JSON value's type for messages ("a string", "an array").
std::string DescribeJsonType(const Json& value);

}  // namespace platform
