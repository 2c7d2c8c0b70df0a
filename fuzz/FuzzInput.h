#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this fuzzing process's own under the system's temporary folder, made on first use
// and removed when the process ends normally.
const std::filesystem::path& ScratchFolder();

// Writes the fuzzer's bytes to `name` in the scratch folder, whole and unchanged, and returns the
// file: the loaders under test read files, as the program does.
std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// Removes everything the last input left in the scratch folder.
void ClearScratch();

}  // namespace fuzz
