#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class FileRead { Read, Missing, Unreadable };

// Reads a whole regular file with one open, one size query and one read: a scene load reads a few
// dozen small files (templates, materials, pictures), where a stream's buffer and locale cost more
// than the reading. Missing: no regular file by that name; Unreadable: it exists but cannot be read.
FileRead ReadFileBytes(const std::filesystem::path& file, std::string& out);
FileRead ReadFileBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out);

}  // namespace platform
