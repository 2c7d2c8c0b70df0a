#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// One include against the layer order: the including file (relative to the source root), its line
// and what it includes.
struct IncludeViolation {
    std::string file;
    int line = 0;
    std::string included;
    std::string rule;
};

// Reads every header and source below `sourceRoot` and returns each quoted include that the layer
// order of docs/architecture.md forbids, and each file in a folder that the order does not know.
std::vector<IncludeViolation> FindIncludeViolations(const std::filesystem::path& sourceRoot);

std::string Describe(const std::vector<IncludeViolation>& violations);

}  // namespace testing_support
