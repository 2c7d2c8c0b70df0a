#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

#include "platform/io/LoadErrors.h"

namespace app {

// What `validate` found: every error of every file, and how many files of each kind were checked.
struct ValidationReport {
    platform::LoadErrors errors;
    int scenes = 0;
    int templates = 0;
    int buildLists = 0;
    int otherJson = 0;
};

// Loads every scene and template among the given files and folders (folders recursively) without
// running them, reads the animation sets, materials, meshes, input scripts and physics settings among
// them by the folder they lie in, and checks the build list of the assets folder.
ValidationReport ValidateContent(const std::filesystem::path& assets, const std::vector<std::filesystem::path>& paths);

}  // namespace app
