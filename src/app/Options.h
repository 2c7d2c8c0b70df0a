#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/UsageError.h"
#include "platform/math/Math.h"

namespace app {

class OptionParser;

// One --watch: the object at `path` (names from a scene root joined with '/'), and, when `type` is
// not empty, the reflected property `type`.`property` of its first component of that type.
struct WatchRequest {
    std::string path;
    std::string type;
    std::string property;

    bool operator==(const WatchRequest&) const = default;
};

// Who plays besides the input script: a bot taps through the same pointer queue.
enum class BotKind {
    None,     // only the input script, if any
    Aim,      // the opening tap, then a tap at a living enemy's aim mark whenever the weapon is ready
    Passive,  // the opening tap only
};

struct BotSettings {
    BotKind kind = BotKind::None;
    double reaction = 0.25;  // real seconds from the weapon's readiness to the tap
    double error = 0.0;      // pixels: each aimed tap lands up to this far from its aim mark
    std::int32_t seed = 1;   // seeds the bot's own generator, apart from the game's
    // Plays on after each outcome: presses the victory menu's NEXT, or the defeat menu's RETRY, and
    // taps to start the level that loads (long unattended runs).
    bool continueAfterOutcome = false;
};

// "aim" or "passive" → the kind; throws UsageError naming the option for anything else.
BotKind ParseBotKind(const std::string& text, const std::string& option);
const char* BotKindName(BotKind kind);

// The options shared by `run`, `inspect` and `play`.
struct RunOptions {
    std::optional<std::filesystem::path> assets;
    std::string scene = "0";  // a build index or a scene file
    std::optional<double> seconds;
    std::optional<long long> frames;
    double frameDelta = 1.0 / 60.0;
    platform::Vec2 screen{1080.0f, 1920.0f};
    std::optional<std::filesystem::path> input;
    std::optional<std::filesystem::path> prefs;
    std::optional<std::string> trace;  // a file, or "-" for standard output
    std::vector<std::string> traceKinds;
    std::vector<WatchRequest> watches;
    BotSettings bot;
    // The first --bot-reaction, --bot-error or --bot-seed given, so that one without --bot is refused.
    std::optional<std::string> botTuning;
    bool untilOutcome = false;  // end in the frame the level is won or lost
    std::optional<std::filesystem::path> record;  // write a replay of the run here at its end
    std::optional<std::filesystem::path> replay;  // play this replay instead of the options' start
    std::vector<std::string> positional;
};

// Reads the options of `run`-like commands from args (after the subcommand). Unknown options,
// missing values and values out of range throw UsageError. `allowPositional` lets `inspect` take
// object paths.
RunOptions ParseRunOptions(const std::vector<std::string>& args, bool allowPositional);

// Adds to `parser` the options that `run`, `inspect` and `play` share (those of `run` less
// --screen), each writing into `options`.
void AddSharedRunOptions(OptionParser& parser, RunOptions& options);
// The checks across the options of a `run`-like command once all are read, and of the values that
// need no disk (known --trace-kinds); throws UsageError.
void CheckRunOptions(const RunOptions& options);

// Checks what the parsed options name on disk, before anything runs: an --input file that exists,
// a --prefs path that is no folder and can be made, an --assets folder with a build list and a
// --trace file that can be written. Throws UsageError naming the option, the path and the reason.
void CheckNamedPaths(const RunOptions& options);

// A folder of content: it exists and holds build.json; throws UsageError naming `option` otherwise.
void CheckAssetsFolder(const std::filesystem::path& folder, const std::string& option);

// The system's words for an errno value, for messages about files ("No such file or directory").
std::string SystemReason(int errorNumber);

// --assets, else assets/ in the current folder, else the assets of the source tree.
std::filesystem::path FindAssets(const std::optional<std::filesystem::path>& given);

// Seconds of 0 or more (finite); throws UsageError naming the option.
double ParseSeconds(const std::string& text, const std::string& option);
// A finite number, or a whole one; throw UsageError naming the option.
double ParseNumber(const std::string& text, const std::string& option);
long long ParseWhole(const std::string& text, const std::string& option);
// "a,b,,c" → {"a", "b", "c"}.
std::vector<std::string> SplitList(const std::string& text);

// "PATH" or "PATH:Type.Property" → the watch it asks for; the split is at the last ':', so a path
// may hold ':' when a property follows. Throws UsageError for an empty path, type or property.
WatchRequest ParseWatch(const std::string& text, const std::string& option);

// The help lines of the options that `run` and `play` share, the same in both helps.
extern const char* const SharedOptionsHelp;

// "1080x1920" → (1080, 1920); throws UsageError naming the option.
platform::Vec2 ParseSize(const std::string& text, const std::string& option);

}  // namespace app
