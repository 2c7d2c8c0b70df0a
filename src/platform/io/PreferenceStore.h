#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/io/Log.h"
#include "platform/io/Trace.h"

// The persistent key → value store: one JSON object in one file (`{"CurrentLevel": 4}`).
//
// Reading never fails the caller: a missing file is an empty store, and a file that cannot be read
// or is not a JSON object is reported once in the log and read as empty. A regular file that was
// read but holds no store (empty, broken JSON, not an object) is renamed aside at once, under the
// lock, to `FILE.broken-<UTC time>`, named in that one message, so that the next save replaces it
// without losing what it held. Every SetInt writes the
// whole object through to the file at once, crash-safely and safely beside other programs saving
// to the same file (two copies of the game running at once):
// - an advisory lock on `FILE.lock` (flock; the lock file stays beside the store) is held from
//   reading the file again to renaming the new one into place, so keys another program saved in
//   the meantime are kept, and from then on read by this store too; only the key being set takes
//   this store's value;
// - the new content goes to a temporary file of its own (`FILE.tmpXXXXXX`, unique per write),
//   which is synced and renamed over the target before the folder is synced, so the file on disk
//   holds the old or the new object at any moment, even when a writer is killed;
// - temporaries left by killed writers are removed by the next write, under the lock.
// Keys this program does not know are kept as they were.
namespace platform {

class PreferenceStore {
public:
    // Reads `file` now.
    PreferenceStore(std::filesystem::path file, Log& log, Trace& trace);

    // $XDG_DATA_HOME/stillshot/prefs.json, else $HOME/.local/share/stillshot/prefs.json, else
    // prefs.json in the current folder when neither variable is set.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& File() const;

    bool HasKey(std::string_view key) const;
    // `fallback` when the key is absent or its value is not an integer that fits an int.
    int GetInt(std::string_view key, int fallback = 0) const;
    // The stored value as JSON text (`4`, `"abc"`, `null`), for messages; empty when the key is absent.
    std::string ValueText(std::string_view key) const;
    // Stored in memory and written through to the file at once. When the write fails, the error is
    // logged, the file keeps its old content and the value still holds for the rest of the run.
    void SetInt(std::string_view key, int value);

private:
    void Read();
    // Renames the damaged file aside; returns the words that end the message about it.
    std::string SetAside();
    void Save(const std::string& key);
    // Returns why the file could not be written, or an empty string.
    std::string SaveUnderLock(const std::string& key);

    std::filesystem::path _file;
    Log& _log;
    Trace& _trace;
    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
};

}  // namespace platform
