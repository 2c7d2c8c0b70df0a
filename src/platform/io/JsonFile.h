#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/io/LoadErrors.h"

namespace platform {

using Json = nlohmann::json;

// Reads and parses a JSON file. A missing or unreadable file, or a syntax error (reported with its
// line and column), becomes an error under `displayName`; nothing throws.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadErrors& errors);
// Parses JSON text the same way.
std::optional<Json> ParseJson(const std::string& text, const std::string& displayName, LoadErrors& errors);

// A short description of a JSON value's type for messages ("a string", "an array").
std::string DescribeJsonType(const Json& value);

}  // namespace platform
