/*
 * Converts a recorded run to JSON and back, and checks what it reads. Writing goes from ToJson
 * through Write; reading goes from Load through Parse, which hands the document to one reader per
 * part. The readers report problems to a shared LoadContext and carry on, so one pass can list
 * several errors, and Parse gives a replay only if none was added. ReadEnd must come last, because
 * it compares the frame count, inputs and checkpoints with the deltas already read.
 */
#include "app/Replay.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/core/Time.h"
#include "platform/data/LoadContext.h"

namespace app {

namespace {

using platform::Json;
using platform::LoadContext;

// Far more frames than any game: a count past it is a damaged file, not a long run.
constexpr double MaxFrames = 1e9;

// ReadBot requires all four of these keys, so a key renamed or dropped here makes written files
// unreadable.
Json BotJson(const BotSettings& bot) {
    return {{"kind", BotKindName(bot.kind)}, {"reaction", bot.reaction}, {"error", bot.error}, {"seed", bot.seed}};
}

// Consecutive equal deltas as one [delta, count]: a fixed-delta run is a single entry.
Json DeltasJson(const std::vector<double>& deltas) {
    // Deltas of 0.02, 0.02, 0.02 and 0.03 become [[0.02, 3], 0.03]. The comparison is exact, so
    // nearly equal deltas stay separate and expanding the runs gives back the recorded values.
    Json runs = Json::array();
    for (std::size_t first = 0; first < deltas.size();) {
        std::size_t end = first + 1;
        while (end < deltas.size() && deltas[end] == deltas[first]) {
            ++end;
        }
        // A run of one is written as a bare number; ReadDeltas tells the two forms apart by
        // whether the entry is an array.
        runs.push_back(end - first == 1 ? Json(deltas[first]) : Json::array({deltas[first], end - first}));
        first = end;
    }
    return runs;
}

// The second element names the kind of input, and ReadInput picks its reader by it. The lengths
// are fixed as well: 5 elements for a pointer, 3 for a key and 4 for a screen, which the readers
// check.
Json InputJson(const ReplayInputEvent& event) {
    switch (event.kind) {
        case ReplayInputEvent::Kind::Pointer:
            return {event.frame, event.pointer.action == platform::PointerAction::Down ? "down" : "up",
                    event.pointer.position.x, event.pointer.position.y, event.pointer.pointerId};
        case ReplayInputEvent::Kind::Key:
            return {event.frame, "key", std::string(platform::KeyName(event.key))};
        // Leaves the switch for the return below it, so the function ends in a return for every
        // value of `kind`.
        case ReplayInputEvent::Kind::Screen:
            break;
    }
    return {event.frame, "screen", event.screen.x, event.screen.y};
}

bool IsFiniteNumber(const Json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// Used for frame numbers and for run counts. The JSON parser keeps whole numbers from 0 up as
// unsigned, so -1 and 2.0 are refused by type, and 0 by the range.
bool IsWholeFrame(const Json& value) {
    return value.is_number_unsigned() && value.get<double>() >= 1.0 && value.get<double>() <= MaxFrames;
}

// Reports a missing key but returns a null value like any other, so optional parts must be present
// in the file as null. The pointer refers into `document` and is valid only as long as that is.
const Json* Member(const Json& document, const char* key, LoadContext& context) {
    if (!document.contains(key)) {
        context.Error(std::string("missing \"") + key + "\"");
        return nullptr;
    }
    return &document[key];
}

void ReadHeader(const Json& document, Replay& replay, LoadContext& context) {
    const Json* format = Member(document, "format", context);
    const Json* formatVersion = Member(document, "formatVersion", context);
    // A value of another type also compares unequal, so a number here gives the same error as a
    // wrong name.
    if (format != nullptr && *format != Replay::FormatName) {
        auto step = context.Enter("format");
        context.Error(std::string("expected \"") + Replay::FormatName + "\": this is not a replay file");
    }
    if (formatVersion != nullptr && *formatVersion != Replay::FormatVersion) {
        auto step = context.Enter("formatVersion");
        context.Error("this program reads replay format " + std::to_string(Replay::FormatVersion) + ", not " +
                      formatVersion->dump());
    }
    // Both keys are read by one loop because they follow the same rule; the comparison with
    // "version" below picks the field to fill.
    for (const char* key : {"version", "scene"}) {
        const Json* text = Member(document, key, context);
        if (text != nullptr && !text->is_string()) {
            auto step = context.Enter(key);
            context.Error("expected a string, got " + platform::DescribeJsonType(*text));
        } else if (text != nullptr) {
            (key == std::string("version") ? replay.version : replay.scene) = text->get<std::string>();
        }
    }
}

void ReadScreen(const Json& document, Replay& replay, LoadContext& context) {
    const Json* screen = Member(document, "screen", context);
    if (screen == nullptr) {
        return;
    }
    auto step = context.Enter("screen");
    // The size is tested before the elements are read, and their types before their values; each
    // later condition relies on the earlier ones.
    if (!screen->is_array() || screen->size() != 2 || !IsFiniteNumber((*screen)[0]) ||
        !IsFiniteNumber((*screen)[1]) || (*screen)[0].get<double>() < 1.0 || (*screen)[1].get<double>() < 1.0) {
        context.Error("expected [width, height] in pixels, each at least 1");
        return;
    }
    replay.screen = {(*screen)[0].get<float>(), (*screen)[1].get<float>()};
}

// Null is a valid value and leaves replay.bot empty, meaning a run without a bot. The settings are
// stored only after every check has passed.
void ReadBot(const Json& bot, Replay& replay, LoadContext& context) {
    auto step = context.Enter("bot");
    if (bot.is_null()) {
        return;
    }
    BotSettings settings;
    // Each key is tested with contains before it is indexed, because indexing a const JSON object
    // by a missing key is undefined behaviour.
    const bool shaped = bot.is_object() && bot.contains("kind") && bot["kind"].is_string() &&
                        bot.contains("reaction") && IsFiniteNumber(bot["reaction"]) && bot.contains("error") &&
                        IsFiniteNumber(bot["error"]) && bot.contains("seed") && bot["seed"].is_number_integer();
    if (!shaped) {
        context.Error("expected null or {\"kind\", \"reaction\", \"error\", \"seed\"}");
        return;
    }
    // ParseBotKind signals an unknown name by throwing UsageError, as for a command-line option;
    // here that becomes a load error, so reading goes on with the other parts.
    try {
        settings.kind = ParseBotKind(bot["kind"].get<std::string>(), "\"kind\"");
    } catch (const UsageError& error) {
        context.Error(error.message);
        return;
    }
    settings.reaction = bot["reaction"].get<double>();
    settings.error = bot["error"].get<double>();
    settings.seed = bot["seed"].get<std::int32_t>();
    replay.bot = settings;
}

void ReadStart(const Json& document, Replay& replay, LoadContext& context) {
    if (const Json* prefs = Member(document, "prefs", context); prefs != nullptr) {
        if (prefs->is_object()) {
            replay.prefs = *prefs;
        } else {
            auto step = context.Enter("prefs");
            context.Error("expected the preferences as an object, got " + platform::DescribeJsonType(*prefs));
        }
    }
    if (const Json* bot = Member(document, "bot", context); bot != nullptr) {
        ReadBot(*bot, replay, context);
    }
    // The input script is copied as JSON without being interpreted here; null leaves replay.input
    // empty.
    if (const Json* input = Member(document, "input", context); input != nullptr && !input->is_null()) {
        replay.input = *input;
    }
    if (const Json* cap = Member(document, "physicsStepCap", context); cap != nullptr && !cap->is_null()) {
        auto step = context.Enter("physicsStepCap");
        // The range is tested as a double before the conversion to int, so a number above
        // INT32_MAX is reported and not cut down to fit.
        if (!cap->is_number_unsigned() || cap->get<double>() < 1.0 || cap->get<double>() > INT32_MAX) {
            context.Error("expected null or a number of steps from 1 up");
        } else {
            replay.physicsStepCap = cap->get<int>();
        }
    }
}

// Writes `delta` only on success. Zero is allowed, and the upper bound is the engine's own limit
// on a frame's delta, since recorded deltas are taken after that clamp.
bool ReadDelta(const Json& value, double& delta, LoadContext& context) {
    if (!IsFiniteNumber(value) || value.get<double>() < 0.0 || value.get<double>() > platform::Time::MaxFrameDelta) {
        context.Error("expected a frame's seconds from 0 to 1/3");
        return false;
    }
    delta = value.get<double>();
    return true;
}

// Expands the runs, so replay.deltas holds one entry per frame: [0.02, 3] adds three entries. A
// bad entry is reported and skipped, which leaves the list shorter, but the error already makes
// Parse return nothing.
void ReadDeltas(const Json& document, Replay& replay, LoadContext& context) {
    const Json* deltas = Member(document, "deltas", context);
    if (deltas == nullptr) {
        return;
    }
    auto step = context.Enter("deltas");
    if (!deltas->is_array()) {
        context.Error("expected a list of seconds and [seconds, count] runs");
        return;
    }
    for (std::size_t index = 0; index < deltas->size(); ++index) {
        auto item = context.Enter(index);
        const Json& entry = (*deltas)[index];
        double delta = 0.0;
        if (!entry.is_array()) {
            if (ReadDelta(entry, delta, context)) {
                replay.deltas.push_back(delta);
            }
            continue;
        }
        // The frames read so far are added to the count before anything is inserted, so a short
        // entry such as [0.02, 4000000000] is refused before it can claim memory for that many
        // deltas.
        if (entry.size() != 2 || !IsWholeFrame(entry[1]) ||
            static_cast<double>(replay.deltas.size()) + entry[1].get<double>() > MaxFrames) {
            context.Error("expected [seconds, count] with a count from 1 up");
            continue;
        }
        if (ReadDelta(entry[0], delta, context)) {
            replay.deltas.insert(replay.deltas.end(), entry[1].get<std::size_t>(), delta);
        }
    }
}

bool ReadPointer(const Json& entry, ReplayInputEvent& event, LoadContext& context) {
    if (entry.size() != 5 || !IsFiniteNumber(entry[2]) || !IsFiniteNumber(entry[3]) ||
        !entry[4].is_number_integer() || entry[4].get<long long>() < 0 || entry[4].get<long long>() > INT32_MAX) {
        context.Error("expected [frame, \"down\"|\"up\", x, y, pointer id]");
        return false;
    }
    event.kind = ReplayInputEvent::Kind::Pointer;
    // ReadInput calls this only for "down" and "up", so anything but "down" is "up".
    event.pointer.action = entry[1] == "down" ? platform::PointerAction::Down : platform::PointerAction::Up;
    event.pointer.position = {entry[2].get<float>(), entry[3].get<float>()};
    event.pointer.pointerId = entry[4].get<int>();
    return true;
}

bool ReadKey(const Json& entry, ReplayInputEvent& event, LoadContext& context) {
    // A wrong length, a value that is not a string and an unknown key name all end as an empty
    // optional, and so share one error.
    const auto key = entry.size() == 3 && entry[2].is_string() ? platform::KeyFromName(entry[2].get<std::string>())
                                                                : std::nullopt;
    if (!key) {
        context.Error("expected [frame, \"key\", a key name]");
        return false;
    }
    event.kind = ReplayInputEvent::Kind::Key;
    event.key = *key;
    return true;
}

bool ReadScreenChange(const Json& entry, ReplayInputEvent& event, LoadContext& context) {
    // The lower limit of 1 for each side is the same as for the starting size in ReadScreen.
    if (entry.size() != 4 || !IsFiniteNumber(entry[2]) || !IsFiniteNumber(entry[3]) || entry[2].get<double>() < 1.0 ||
        entry[3].get<double>() < 1.0) {
        context.Error("expected [frame, \"screen\", width, height]");
        return false;
    }
    event.kind = ReplayInputEvent::Kind::Screen;
    event.screen = {entry[2].get<float>(), entry[3].get<float>()};
    return true;
}

// `earliest` is the frame of the last accepted input, or 1 at the start. On failure `event` may be
// partly filled, and the caller drops it.
bool ReadInput(const Json& entry, std::uint64_t earliest, ReplayInputEvent& event, LoadContext& context) {
    if (!entry.is_array() || entry.size() < 2 || !IsWholeFrame(entry[0]) || !entry[1].is_string()) {
        context.Error("expected [frame, what, ...] with a frame from 1 up");
        return false;
    }
    event.frame = entry[0].get<std::uint64_t>();
    // An equal frame is accepted, since one frame can hold several inputs. A falling one is not:
    // ReplayInput walks the list once and would stop for good at an entry whose frame has passed.
    if (event.frame < earliest) {
        context.Error("inputs go in frame order: frame " + std::to_string(event.frame) + " follows frame " +
                      std::to_string(earliest));
        return false;
    }
    const std::string what = entry[1].get<std::string>();
    if (what == "down" || what == "up") {
        return ReadPointer(entry, event, context);
    }
    if (what == "key") {
        return ReadKey(entry, event, context);
    }
    if (what == "screen") {
        return ReadScreenChange(entry, event, context);
    }
    context.Error("unknown input '" + what + "'; the inputs are down, up, key and screen");
    return false;
}

void ReadInputs(const Json& document, Replay& replay, LoadContext& context) {
    const Json* inputs = Member(document, "inputs", context);
    if (inputs == nullptr) {
        return;
    }
    auto step = context.Enter("inputs");
    if (!inputs->is_array()) {
        context.Error("expected a list of inputs");
        return;
    }
    std::uint64_t earliest = 1;
    for (std::size_t index = 0; index < inputs->size(); ++index) {
        auto item = context.Enter(index);
        ReplayInputEvent event;
        if (ReadInput((*inputs)[index], earliest, event, context)) {
            replay.inputs.push_back(event);
            // Moves on only for an accepted input, so a rejected entry with a wrong frame number
            // does not cause order errors for those after it.
            earliest = event.frame;
        }
    }
}

std::optional<std::uint64_t> ReadHashValue(const Json& value, LoadContext& context) {
    const auto hash = value.is_string() ? Replay::ParseHash(value.get<std::string>()) : std::nullopt;
    if (!hash) {
        context.Error("expected a hash of 16 hex digits");
    }
    return hash;
}

void ReadCheckpoints(const Json& document, Replay& replay, LoadContext& context) {
    const Json* checkpoints = Member(document, "checkpoints", context);
    if (checkpoints == nullptr) {
        return;
    }
    auto step = context.Enter("checkpoints");
    if (!checkpoints->is_array()) {
        context.Error("expected a list of [frame, hash]");
        return;
    }
    // Starting from 0 makes frame 1 the lowest that passes the test below. Frames must rise
    // strictly, unlike those of inputs, because ReplayInput compares at most one checkpoint per
    // frame and would be stuck at a repeated one.
    std::uint64_t after = 0;
    for (std::size_t index = 0; index < checkpoints->size(); ++index) {
        auto item = context.Enter(index);
        const Json& entry = (*checkpoints)[index];
        if (!entry.is_array() || entry.size() != 2 || !IsWholeFrame(entry[0]) || entry[0].get<std::uint64_t>() <= after) {
            context.Error("expected [frame, hash] with frames rising from 1");
            continue;
        }
        // Set before the hash is read, so an entry with a bad hash still counts for the order of
        // the next ones.
        after = entry[0].get<std::uint64_t>();
        if (const auto hash = ReadHashValue(entry[1], context)) {
            replay.checkpoints.push_back({after, *hash});
        }
    }
}

void ReadEnd(const Json& document, Replay& replay, LoadContext& context) {
    const Json* frames = Member(document, "frames", context);
    // The count is stored apart from the deltas so that a list which lost or gained entries is
    // noticed.
    if (frames != nullptr && (!frames->is_number_unsigned() || frames->get<std::size_t>() != replay.deltas.size())) {
        auto step = context.Enter("frames");
        context.Error("expected the number of frames the deltas give, " + std::to_string(replay.deltas.size()));
    }
    // Frames count from 1, so with 3 deltas frame 3 is the last valid one and 4 lies beyond.
    // Looking at the last entry of each list is enough, because both were read in rising order.
    const auto beyond = [&replay](std::uint64_t frame) { return frame > replay.deltas.size(); };
    if ((!replay.inputs.empty() && beyond(replay.inputs.back().frame)) ||
        (!replay.checkpoints.empty() && beyond(replay.checkpoints.back().frame))) {
        context.Error("an input or checkpoint lies past the last of the " + std::to_string(replay.deltas.size()) +
                      " frames");
    }
    if (const Json* hash = Member(document, "hash", context); hash != nullptr) {
        auto step = context.Enter("hash");
        if (const auto value = ReadHashValue(*hash, context)) {
            replay.hash = *value;
        }
    }
}

}  // namespace

// The ordered type keeps the keys as listed here. Every key is written even when its value is
// absent, as null, because the readers report a missing key as an error. "frames" is derived from
// the deltas and so matches them on writing.
nlohmann::ordered_json Replay::ToJson() const {
    Json inputsJson = Json::array();
    for (const ReplayInputEvent& event : inputs) {
        inputsJson.push_back(InputJson(event));
    }
    Json checkpointsJson = Json::array();
    for (const ReplayCheckpoint& checkpoint : checkpoints) {
        checkpointsJson.push_back({checkpoint.frame, HashText(checkpoint.hash)});
    }
    return nlohmann::ordered_json{{"format", FormatName},
            {"formatVersion", FormatVersion},
            {"version", version},
            {"scene", scene},
            {"screen", {screen.x, screen.y}},
            {"prefs", nlohmann::ordered_json(prefs)},
            {"bot", nlohmann::ordered_json(bot ? BotJson(*bot) : Json())},
            {"input", nlohmann::ordered_json(input.value_or(Json()))},
            {"physicsStepCap", physicsStepCap ? nlohmann::ordered_json(*physicsStepCap) : nlohmann::ordered_json()},
            {"frames", deltas.size()},
            {"deltas", nlohmann::ordered_json(DeltasJson(deltas))},
            {"inputs", nlohmann::ordered_json(inputsJson)},
            {"checkpoints", nlohmann::ordered_json(checkpointsJson)},
            {"hash", HashText(hash)}};
}

bool Replay::Write(const std::filesystem::path& file, std::string& error) const {
    // Cleared first so that a failure below does not report a reason left over from an earlier
    // call.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ToJson().dump() << "\n";
    // Closing flushes the buffered text, so a failure that shows only then, such as a full disk,
    // is still seen by the test below. A failed open also ends there, since the stream stays in
    // its failed state.
    out.close();
    if (!out) {
        error = "cannot write the replay file '" + file.string() + "': " + SystemReason(errno);
        return false;
    }
    return true;
}

std::optional<Replay> Replay::Parse(const Json& document, const std::string& file, platform::LoadErrors& errors) {
    LoadContext context(file, errors);
    if (!document.is_object()) {
        context.Error("expected a replay object, got " + platform::DescribeJsonType(document));
        return std::nullopt;
    }
    // The list may already hold errors from elsewhere; comparing counts lets only those added by
    // this document reject it.
    const std::size_t before = errors.Count();
    Replay replay;
    ReadHeader(document, replay, context);
    ReadScreen(document, replay, context);
    ReadStart(document, replay, context);
    // The deltas go before ReadEnd, which measures everything else against their number.
    ReadDeltas(document, replay, context);
    ReadInputs(document, replay, context);
    ReadCheckpoints(document, replay, context);
    ReadEnd(document, replay, context);
    if (errors.Count() != before) {
        return std::nullopt;
    }
    return replay;
}

std::optional<Replay> Replay::Load(const std::filesystem::path& file, platform::LoadErrors& errors) {
    const auto document = platform::ReadJsonFile(file, file.string(), errors);
    if (!document) {
        return std::nullopt;
    }
    return Parse(*document, file.string(), errors);
}

std::string Replay::HashText(std::uint64_t hash) {
    constexpr const char* Digits = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, four bits a digit, and runs through all 16 places, so leading zeros
    // stay: 0x1f gives fourteen zeros and then "1f".
    for (int digit = 15; digit >= 0; --digit, hash >>= 4) {
        text[static_cast<std::size_t>(digit)] = Digits[hash & 0xf];
    }
    return text;
}

// The length test is needed because from_chars would take "1f" as well, and the end test because
// it stops quietly at the first character that is no hex digit. Upper-case digits are accepted
// too; a "0x" prefix is not.
std::optional<std::uint64_t> Replay::ParseHash(const std::string& text) {
    std::uint64_t hash = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hash, 16);
    if (text.size() != 16 || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return hash;
}

}  // namespace app
