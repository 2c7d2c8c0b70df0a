#include "architecture/IncludeOrder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// Each platform folder may include the folders listed for it, and its own.
const std::map<std::string, std::set<std::string>> PlatformOrder = {
    {"platform/math", {}},
    {"platform/io", {"platform/math"}},
    {"platform/core", {"platform/math", "platform/io"}},
    {"platform/data", {"platform/math", "platform/io", "platform/core"}},
    {"platform/engine", {"platform/math", "platform/io", "platform/core", "platform/data"}},
    {"platform/physics", {"platform/math", "platform/io", "platform/core", "platform/data", "platform/engine"}},
    {"platform/anim", {"platform/math", "platform/io", "platform/core", "platform/data", "platform/engine"}},
    {"platform/render", {"platform/math", "platform/io", "platform/core", "platform/data", "platform/engine"}},
    {"platform/fx",
     {"platform/math", "platform/io", "platform/core", "platform/data", "platform/engine", "platform/physics"}},
    {"platform/ui",
     {"platform/math", "platform/io", "platform/core", "platform/data", "platform/engine", "platform/render"}},
};

const std::set<std::string> GameFolders = {"flow", "path", "combat", "characters", "weapons", "physics", "camera", "ui"};

// The game's base: the routine handle and the event hub, which every game folder may include.
// Their headers include nothing of the game beyond each other, so that any game header can include
// them without pulling a subsystem in.
const std::set<std::string> GameBaseHeaders = {"flow/CustomCoroutine.h", "flow/EventsManager.h"};

// The front end's hosts, each owning a window and its input (SDL on the desktop, the browser's
// canvas on the web), over the renderer at the front end's root.
const std::set<std::string> FrontendHosts = {"frontend/desktop", "frontend/web"};

std::string FolderOf(const std::string& file) { return fs::path(file).parent_path().generic_string(); }

// A platform subsystem: every platform folder but the set-up at its root.
bool IsPlatformSubsystem(const std::string& folder) { return PlatformOrder.contains(folder); }

bool IsKnownFolder(const std::string& folder) {
    return folder == "platform" || IsPlatformSubsystem(folder) || GameFolders.contains(folder) ||
           folder == "frontend" || FrontendHosts.contains(folder) || folder == "app" || folder == "web";
}

// The rule that `file` breaks by including `included`, or nothing when the include is allowed.
std::optional<std::string> BrokenRule(const std::string& file, const std::string& included) {
    const std::string from = FolderOf(file);
    const std::string to = FolderOf(included);
    if (to == from || from == "app" || from == "web") {
        return std::nullopt;
    }
    if (from == "platform") {
        return IsPlatformSubsystem(to) ? std::nullopt
                                       : std::optional<std::string>("the platform's set-up includes only the platform");
    }
    if (IsPlatformSubsystem(from)) {
        return PlatformOrder.at(from).contains(to)
                   ? std::nullopt
                   : std::optional<std::string>(from + " includes only the platform folders below it");
    }
    if (GameBaseHeaders.contains(file)) {
        return IsPlatformSubsystem(to) || GameBaseHeaders.contains(included)
                   ? std::nullopt
                   : std::optional<std::string>("the game's base headers include only the platform and each other");
    }
    if (GameFolders.contains(from)) {
        return IsPlatformSubsystem(to) || GameFolders.contains(to)
                   ? std::nullopt
                   : std::optional<std::string>("the game includes only the platform's subsystems and the game");
    }
    if (FrontendHosts.contains(from)) {
        return IsPlatformSubsystem(to) || to == "platform" || to == "frontend"
                   ? std::nullopt
                   : std::optional<std::string>("a window's host includes only the platform and the renderer");
    }
    return IsPlatformSubsystem(to) || to == "platform"
               ? std::nullopt
               : std::optional<std::string>("the window includes only the platform, never the game");
}

std::vector<fs::path> SourceFiles(const fs::path& sourceRoot) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<IncludeViolation> FindIncludeViolations(const fs::path& sourceRoot) {
    static const std::regex quotedInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<IncludeViolation> violations;
    for (const fs::path& path : SourceFiles(sourceRoot)) {
        const std::string file = fs::relative(path, sourceRoot).generic_string();
        if (!IsKnownFolder(FolderOf(file))) {
            violations.push_back({file, 0, "", "the folder '" + FolderOf(file) + "' has no place in the layer order"});
            continue;
        }
        std::ifstream in(path);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch match;
            if (std::regex_search(text, match, quotedInclude)) {
                if (const auto rule = BrokenRule(file, match[1])) {
                    violations.push_back({file, line, match[1], *rule});
                }
            }
        }
    }
    return violations;
}

std::string Describe(const std::vector<IncludeViolation>& violations) {
    std::ostringstream out;
    for (const IncludeViolation& violation : violations) {
        out << violation.file << ":" << violation.line;
        if (!violation.included.empty()) {
            out << " includes " << violation.included;
        }
        out << ": " << violation.rule << "\n";
    }
    return out.str();
}

}  // namespace testing_support
