#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/core/Keyboard.h"
#include "platform/core/PointerQueue.h"
#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"

namespace app {

// One input the window gave a frame: a pointer press or release, a key, or a new screen size.
struct ReplayInputEvent {
    enum class Kind { Pointer, Key, Screen };

    std::uint64_t frame = 0;  // as the trace counts frames, from 1
    Kind kind = Kind::Pointer;
    platform::PointerInput pointer;           // Pointer
    platform::Key key = platform::Key::Space;  // Key
    platform::Vec2 screen{0.0f};              // Screen: pixels
};

// The trace's hash once every record stamped up to `frame` has been written.
struct ReplayCheckpoint {
    std::uint64_t frame = 0;
    std::uint64_t hash = 0;
};

// A recorded run: what it started from, each frame's real delta, every input the window gave it, and
// the hash of its trace, with a checkpoint about once a real second to find where a replay parts
// from it. Stored as one JSON object (README: "Record and replay"):
//   "format": "stillshot-replay", "formatVersion": 1, "version": the program's,
//   "scene", "screen": [w, h], "prefs": {...} at the start, "bot": null or its settings,
//   "input": null or the input script's list, "physicsStepCap": null or N, "frames": N,
//   "deltas": seconds per frame, runs of one value as [delta, count],
//   "inputs": [frame, "down"|"up", x, y, pointer], [frame, "key", NAME], [frame, "screen", w, h],
//   "checkpoints": [[frame, "hash"], ...], "hash": 16 hex digits of 64-bit FNV-1a.
struct Replay {
    static constexpr const char* FormatName = "stillshot-replay";
    static constexpr int FormatVersion = 1;

    std::string version;
    std::string scene = "0";
    platform::Vec2 screen{1080.0f, 1920.0f};
    platform::Json prefs = platform::Json::object();
    std::optional<BotSettings> bot;
    std::optional<platform::Json> input;
    // The most physics steps a frame ran (windowed play caps them), or none for every due step.
    std::optional<int> physicsStepCap;
    std::vector<double> deltas;  // seconds, one per frame, after the engine's clamp
    std::vector<ReplayInputEvent> inputs;
    std::vector<ReplayCheckpoint> checkpoints;
    std::uint64_t hash = 0;

    // The object with its keys in the documented order, for people reading the file.
    nlohmann::ordered_json ToJson() const;
    // Writes the file whole; false with a sentence naming the file and the reason.
    bool Write(const std::filesystem::path& file, std::string& error) const;

    // Every problem is reported under `file` at its JSON place.
    static std::optional<Replay> Parse(const platform::Json& document, const std::string& file,
                                       platform::LoadErrors& errors);
    static std::optional<Replay> Load(const std::filesystem::path& file, platform::LoadErrors& errors);

    // 16 lower-case hex digits, and back.
    static std::string HashText(std::uint64_t hash);
    static std::optional<std::uint64_t> ParseHash(const std::string& text);
};

}  // namespace app
