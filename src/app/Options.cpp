/*
 * Turns command-line text into a checked RunOptions and reports bad input by throwing UsageError.
 * Handlers registered on an OptionParser convert each value as it is read; CheckRunOptions then
 * judges combinations, which can only be done once everything is read. ParseRunOptions does both,
 * while a command that calls AddSharedRunOptions itself must also call CheckRunOptions. What lies
 * on disk is left to CheckNamedPaths, a separate call to make before the run starts.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/OptionParser.h"

namespace app {

namespace {

// Every kind of record the program's trace writes (the trace table of the architecture notes).
const std::vector<std::string> TraceKinds = {"scene", "event", "log",   "timescale", "active",
                                             "anim",  "text",  "prefs", "routine",   "physics",
                                             "pause", "watch", "death", "bot",   "end"};

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The error_code form of status does not throw, so a missing path and one that cannot be examined
// both end in "no such file". So does anything that exists but is neither a folder nor a regular
// file.
void CheckInputFile(const std::filesystem::path& file) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(file, code);
    if (std::filesystem::is_directory(status)) {
        throw UsageError{"--input " + Quoted(file) + " is a folder, not an input script"};
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw UsageError{"--input " + Quoted(file) + ": no such file"};
    }
}

// A missing store is made, with its missing folders, on the first save; it cannot be made in place
// of a folder, nor below something that is not one.
void CheckPrefsFile(const std::filesystem::path& file) {
    std::error_code code;
    if (std::filesystem::is_directory(file, code)) {
        throw UsageError{"--prefs " + Quoted(file) + " is a folder, not a preference file"};
    }
    // Made absolute first, so that a bare "prefs.json" has the current folder as its parent and
    // not an empty path.
    std::filesystem::path above = std::filesystem::absolute(file, code).parent_path();
    // Climbs to the nearest ancestor that exists. For /a/b/c/prefs.json with only /a present it
    // tries /a/b/c, then /a/b, and stops at /a. The has_relative_path test ends the climb at the
    // root, whose parent is itself.
    while (!std::filesystem::exists(above, code) && above.has_relative_path()) {
        above = above.parent_path();
    }
    if (!std::filesystem::is_directory(above, code)) {
        throw UsageError{"--prefs " + Quoted(file) + " cannot be made: " + Quoted(above) +
                         " is not a folder"};
    }
}

// An empty list passes. The first unknown kind throws, with the known ones joined by commas in the
// order of the table, the same form the option takes.
void CheckTraceKinds(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds) {
        if (std::find(TraceKinds.begin(), TraceKinds.end(), kind) == TraceKinds.end()) {
            std::string known;
            for (const std::string& each : TraceKinds) {
                known += (known.empty() ? "" : ",") + each;
            }
            throw UsageError{"--trace-kinds: unknown kind '" + kind + "'; the kinds are " + known};
        }
    }
}

// Opens the file for appending, which creates it but keeps what it holds, to learn the system's
// reason when it cannot be written.
void CheckTraceFile(const std::string& file) {
    // "-" stands for standard output, so there is no file to probe.
    if (file == "-") {
        return;
    }
    // Cleared so that a failure here is not explained by an error left over from an earlier call.
    // If opening sets none, SystemReason says that no reason was given.
    errno = 0;
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) {
        throw UsageError{"--trace " + Quoted(file) + " cannot be written: " + SystemReason(errno)};
    }
}

// The most a bot's aim may stray: well past any screen, so that only a typo is refused.
constexpr double MaxBotErrorPixels = 10000.0;

// The handlers keep a reference to `options`, which must stay alive until the parser has run.
void AddBotOptions(OptionParser& parser, RunOptions& options) {
    parser.AddValue("--bot", [&options](const std::string& option, const std::string& value) {
        options.bot.kind = ParseBotKind(value, option);
    });
    parser.AddValue("--bot-reaction", [&options](const std::string& option, const std::string& value) {
        options.bot.reaction = ParseSeconds(value, option);
        // value_or keeps the name already stored, so the first tuning option wins: "--bot-seed 3
        // --bot-error 5" leaves "--bot-seed" here. It is only noted, not judged, because --bot may
        // still follow.
        options.botTuning = options.botTuning.value_or(option);
    });
    parser.AddValue("--bot-error", [&options](const std::string& option, const std::string& value) {
        options.bot.error = ParseNumber(value, option);
        // Both ends are allowed. The message spells the limit out, so it has to change together
        // with MaxBotErrorPixels.
        if (options.bot.error < 0.0 || options.bot.error > MaxBotErrorPixels) {
            throw UsageError{option + " expects pixels from 0 to 10000, got '" + value + "'"};
        }
        options.botTuning = options.botTuning.value_or(option);
    });
    parser.AddValue("--bot-seed", [&options](const std::string& option, const std::string& value) {
        // Read into the wider type first, so that 2147483648, one above the largest 32-bit value,
        // is refused here instead of being altered by the cast.
        const long long seed = ParseWhole(value, option);
        if (seed < INT32_MIN || seed > INT32_MAX) {
            throw UsageError{option + " expects a whole number that fits 32 bits, got '" + value + "'"};
        }
        options.bot.seed = static_cast<std::int32_t>(seed);
        options.botTuning = options.botTuning.value_or(option);
    });
}

// A replay starts as its recording did and lasts its frames: what would change that is refused.
void CheckReplayOptions(const RunOptions& options) {
    if (!options.replay) {
        return;
    }
    // The order decides which conflict is named when several are given: with --seconds and
    // --record both present, the message speaks of --record.
    const std::vector<std::pair<bool, const char*>> conflicts = {
        {options.record.has_value(), "--record"},      {options.input.has_value(), "--input"},
        {options.prefs.has_value(), "--prefs"},        {options.bot.kind != BotKind::None, "--bot"},
        {options.seconds.has_value(), "--seconds"},    {options.frames.has_value(), "--frames"},
        {options.untilOutcome, "--until-outcome"},
    };
    for (const auto& [given, option] : conflicts) {
        if (given) {
            throw UsageError{std::string("--replay takes the run's start and length from its file: ") + option +
                             " does not go with it"};
        }
    }
}

}  // namespace

// Read with strtod, since the browser toolchain's library has no floating-point from_chars; only
// plain decimals get that far (no space, leading plus sign or hexadecimal), as from_chars would take
// them; a plus sign may only begin an exponent ("4e+01").
double ParseNumber(const std::string& text, const std::string& option) {
    // The character test also keeps out the words "inf" and "nan" and the x of "0x10", which
    // strtod would accept. An empty text is caught first, since front() needs a character.
    const bool plainDecimal = !text.empty() && text.front() != '+' &&
                              text.find_first_not_of("0123456789.-+eE") == std::string::npos;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const double value = plainDecimal ? std::strtod(text.c_str(), &end) : 0.0;
    // Some texts pass the character test and are still no number: strtod stops at the second dot
    // of "1.2.3" and reads nothing of "-", so `end` falls short of the text's end. "1e999"
    // overflows and sets ERANGE. `end` stays null when strtod was not called, which is why
    // plainDecimal is tested first.
    if (!plainDecimal || errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(value)) {
        throw UsageError{option + " expects a number, got '" + text + "'"};
    }
    return value;
}

// from_chars takes neither leading spaces nor a plus sign. "12px" is refused because reading stops
// at the p, and a number too large for long long because `error` is set. Negative numbers pass, so
// callers must check the range themselves.
long long ParseWhole(const std::string& text, const std::string& option) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError{option + " expects a whole number, got '" + text + "'"};
    }
    return value;
}

// Spaces are kept: "a, b" gives "a" and " b". An empty text, or one of commas alone, gives an
// empty list.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

BotKind ParseBotKind(const std::string& text, const std::string& option) {
    if (text == "aim") {
        return BotKind::Aim;
    }
    if (text == "passive") {
        return BotKind::Passive;
    }
    throw UsageError{option + " expects a bot kind, aim or passive, got '" + text + "'"};
}

const char* BotKindName(BotKind kind) {
    switch (kind) {
        case BotKind::Aim:
            return "aim";
        case BotKind::Passive:
            return "passive";
        case BotKind::None:
            break;
    }
    // None arrives here through its break. With no default case, a compiler that checks switches
    // over enums can point out a kind that was added without a name.
    return "none";
}

std::string SystemReason(int errorNumber) {
    return errorNumber != 0 ? std::generic_category().message(errorNumber) : "the system gave no reason";
}

// RunPlay prints this straight after its own help, so the columns should line up with the lines
// there and the last line must keep its newline. The bot defaults quoted here (0.25, 0 and 1)
// repeat the initialisers in BotSettings and must change with them.
const char* const SharedOptionsHelp =
    R"(  --input FILE         an input script: a JSON list of timed taps, clicks and keys
  --prefs FILE         the preference store (default: the user's data folder)
  --trace FILE|-       write the trace (JSON Lines) to a file or to standard output
  --trace-kinds LIST   only these record kinds, comma-separated (scene,event,log,...)
  --bot aim|passive    a bot plays beside the input script: it taps to start, then (aim) taps
                       a living enemy's aim mark each time the weapon is ready to fire
  --bot-reaction S     real seconds from the weapon's readiness to the bot's tap (default 0.25)
  --bot-error PX       the bot's taps land up to PX pixels off their aim mark (default 0)
  --bot-seed N         seeds the bot's choice of aim mark and its error (default 1)
  --watch PATH[:Type.Property]
                       trace the world pose of an object at the end of every frame, and the
                       value of one of its components' properties (repeatable)
  --record FILE        write a replay of the run to FILE when it ends: its start, every
                       frame's delta and the window's input, and the hash of its trace
  --replay FILE        play a replay file with its deltas and input, then say whether the trace
                       matched the recording's hash (exit 0) or where it diverged (exit 1)
  --assets DIR         the content folder (default: assets/ here, else the source tree's)
)";

// Zero passes; infinities and text that is no number were already refused by ParseNumber.
double ParseSeconds(const std::string& text, const std::string& option) {
    const double value = ParseNumber(text, option);
    if (value < 0.0) {
        throw UsageError{option + " cannot be negative"};
    }
    return value;
}

WatchRequest ParseWatch(const std::string& text, const std::string& option) {
    const std::size_t colon = text.rfind(':');
    // Without a colon `colon` is npos, and substr(0, npos) takes the whole text as the path.
    WatchRequest watch{text.substr(0, colon), "", ""};
    if (watch.path.empty()) {
        throw UsageError{option + " expects an object path, got '" + text + "'"};
    }
    if (colon == std::string::npos) {
        return watch;
    }
    const std::string member = text.substr(colon + 1);
    // Wants exactly one dot with text on both sides. "Root/Gun:Weapon.ammo" gives path "Root/Gun",
    // type "Weapon" and property "ammo", while ":" followed by "Weapon", ".ammo", "Weapon." or
    // "A.B.c" is refused.
    const std::size_t dot = member.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == member.size() ||
        member.find('.', dot + 1) != std::string::npos) {
        throw UsageError{option + " expects PATH:Type.Property after the ':', got '" + text + "'"};
    }
    watch.type = member.substr(0, dot);
    watch.property = member.substr(dot + 1);
    return watch;
}

platform::Vec2 ParseSize(const std::string& text, const std::string& option) {
    // Splits at the first x: "1080x1920" gives "1080" and "1920". A side that is empty or holds
    // another x, as in "1x2x3", fails in ParseWhole with its whole-number message.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw UsageError{option + " expects WIDTHxHEIGHT in pixels, got '" + text + "'"};
    }
    const long long width = ParseWhole(text.substr(0, x), option);
    const long long height = ParseWhole(text.substr(x + 1), option);
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        throw UsageError{option + " expects a size from 1x1 to 16384x16384, got '" + text + "'"};
    }
    // Whole numbers up to 16384 fit a float exactly, so the casts lose nothing.
    return {static_cast<float>(width), static_cast<float>(height)};
}

// The handlers write through a reference to `options`, so it must outlive the parser's run. A
// repeated option overwrites the earlier value, except --watch, which adds to a list.
void AddSharedRunOptions(OptionParser& parser, RunOptions& options) {
    parser.AddValue("--assets",
                    [&options](const std::string&, const std::string& value) { options.assets = value; });
    parser.AddValue("--scene",
                    [&options](const std::string&, const std::string& value) { options.scene = value; });
    parser.AddValue("--seconds", [&options](const std::string& option, const std::string& value) {
        options.seconds = ParseSeconds(value, option);
    });
    parser.AddValue("--frames", [&options](const std::string& option, const std::string& value) {
        options.frames = ParseWhole(value, option);
        if (*options.frames < 0) {
            throw UsageError{"--frames cannot be negative"};
        }
    });
    parser.AddValue("--frame-dt", [&options](const std::string& option, const std::string& value) {
        // The small tolerance lets one third through when typed as a decimal rounded up, such as
        // 0.3333333333334.
        options.frameDelta = ParseNumber(value, option);
        // The engine clamps longer frames to 1/3 s; a longer delta would silently run slower.
        if (options.frameDelta <= 0.0 || options.frameDelta > 1.0 / 3.0 + 1e-12) {
            throw UsageError{"--frame-dt expects seconds above 0 and at most 1/3"};
        }
    });
    parser.AddValue("--input",
                    [&options](const std::string&, const std::string& value) { options.input = value; });
    parser.AddValue("--prefs",
                    [&options](const std::string&, const std::string& value) { options.prefs = value; });
    parser.AddValue("--trace",
                    [&options](const std::string&, const std::string& value) { options.trace = value; });
    parser.AddValue("--trace-kinds", [&options](const std::string&, const std::string& value) {
        options.traceKinds = SplitList(value);
    });
    parser.AddValue("--watch", [&options](const std::string& option, const std::string& value) {
        options.watches.push_back(ParseWatch(value, option));
    });
    parser.AddValue("--record",
                    [&options](const std::string&, const std::string& value) { options.record = value; });
    parser.AddValue("--replay",
                    [&options](const std::string&, const std::string& value) { options.replay = value; });
    AddBotOptions(parser, options);
}

void CheckRunOptions(const RunOptions& options) {
    if (options.seconds && options.frames) {
        throw UsageError{"give --seconds or --frames, not both"};
    }
    // A billion frames is some six months of play at 60 Hz: anything longer is a typo.
    constexpr double MaxFrames = 1e9;
    // Needs the final frameDelta, which may be given after --seconds. At the default 1/60 s the
    // limit is about 16.7 million seconds. The division is sound because the --frame-dt handler
    // refuses 0 and below.
    if ((options.seconds && *options.seconds / options.frameDelta > MaxFrames) ||
        (options.frames && static_cast<double>(*options.frames) > MaxFrames)) {
        throw UsageError{"a run lasts at most a billion frames"};
    }
    CheckTraceKinds(options.traceKinds);
    CheckReplayOptions(options);
    // Judged after parsing, so --bot may stand before or after the options that tune it.
    if (options.botTuning && options.bot.kind == BotKind::None) {
        throw UsageError{*options.botTuning + " tunes a bot: give --bot aim or --bot passive too"};
    }
}

// The handlers point at the local `options`; the parser that holds them goes away on return, so
// none of them outlives it.
RunOptions ParseRunOptions(const std::vector<std::string>& args, bool allowPositional) {
    RunOptions options;
    OptionParser parser;
    AddSharedRunOptions(parser, options);
    parser.AddValue("--screen", [&options](const std::string& option, const std::string& value) {
        options.screen = ParseSize(value, option);
    });
    parser.AddFlag("--until-outcome", [&options](const std::string&) { options.untilOutcome = true; });
    // With no positional handler the parser throws on a stray argument as an unknown option.
    if (allowPositional) {
        parser.AcceptPositional(
            [&options](const std::string& argument) { options.positional.push_back(argument); });
    }
    parser.Parse(args);
    CheckRunOptions(options);
    return options;
}

void CheckAssetsFolder(const std::filesystem::path& folder, const std::string& option) {
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code)) {
        throw UsageError{option + " " + Quoted(folder) + ": no such folder"};
    }
    // build.json is what marks a content folder; FindAssets looks for the same file.
    if (!std::filesystem::is_regular_file(folder / "build.json", code)) {
        throw UsageError{option + " " + Quoted(folder) + " holds no build.json: it is not a content folder"};
    }
}

// Options that were not given are skipped. The default assets folder is therefore not checked
// here, only one named with --assets.
void CheckNamedPaths(const RunOptions& options) {
    if (options.assets) {
        CheckAssetsFolder(*options.assets, "--assets");
    }
    if (options.input) {
        CheckInputFile(*options.input);
    }
    if (options.prefs) {
        CheckPrefsFile(*options.prefs);
    }
    // Kept last because the probe may create the file: a bad path in the options above then throws
    // before an empty trace is left behind.
    if (options.trace) {
        CheckTraceFile(*options.trace);
    }
}

// A given folder is returned as it stands, and so is the source tree's; only assets/ in the
// current folder is looked for on disk. It is made absolute so that a later change of the current
// folder does not matter.
std::filesystem::path FindAssets(const std::optional<std::filesystem::path>& given) {
    if (given) {
        return *given;
    }
    std::error_code code;
    if (std::filesystem::is_regular_file("assets/build.json", code)) {
        return std::filesystem::absolute("assets", code);
    }
    return STILLSHOT_SOURCE_ASSETS;
}

}  // namespace app
