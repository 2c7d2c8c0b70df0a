#include "platform/io/PreferenceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

namespace platform {

namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// Reads the whole of `file` into `text`. Returns 0, or the errno of the failure.
int ReadWholeFile(const std::filesystem::path& file, std::string& text) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int result = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            result = errno;
            break;
        }
    }
    ::close(descriptor);
    return result;
}

// Writes `content` to a new file with a unique name beginning with `prefix` and syncs it to the
// disk. Returns why that failed, or an empty string; `created` names the file, which is removed
// again when it could not be completed.
std::string WriteNewAndSync(const std::string& prefix, std::string_view content, std::string& created) {
    std::string name = prefix + "XXXXXX";
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return "cannot create " + prefix + "*: " + Reason(errno);
    }
    created = name;
    const auto fail = [&](const char* step) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(name.c_str());
        return std::string("cannot ") + step + " " + name + ": " + Reason(error);
    };
    // mkostemp makes the file private to its owner; the store is as readable as any other file.
    if (::fchmod(descriptor, 0644) != 0) {
        return fail("set the permissions of");
    }
    while (!content.empty()) {
        const ssize_t count = ::write(descriptor, content.data(), content.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("write");
        }
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    if (::fsync(descriptor) != 0) {
        return fail("sync");
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return "cannot close " + name + ": " + Reason(error);
    }
    return {};
}

// Makes a rename inside `folder` durable. Some file systems cannot sync a folder; the new file is in
// place either way, so a failure here is not a failure to save.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// An exclusive advisory lock on a lock file, held from construction to destruction. The system
// releases it when its holder dies, so a killed writer never blocks the next one.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file) {
        _descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (_descriptor < 0) {
            _error = "cannot open the lock file " + file.string() + ": " + Reason(errno);
            return;
        }
        while (::flock(_descriptor, LOCK_EX) != 0) {
            if (errno != EINTR) {
                _error = "cannot lock " + file.string() + ": " + Reason(errno);
                return;
            }
        }
    }
    ~FileLock() {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Why the lock is not held, or empty when it is.
    const std::string& Error() const { return _error; }

private:
    int _descriptor = -1;
    std::string _error;
};

// Removes the temporary files of writes that never finished. Only called under the lock: every
// writer creates and renames its temporary while holding it, so any temporary found then belongs
// to a writer that died or failed. Folders and other kinds of file are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code listing;
    for (std::filesystem::directory_iterator it(folder, listing), end; !listing && it != end;
         it.increment(listing)) {
        std::error_code ignored;
        if (it->path().filename().string().starts_with(prefix) &&
            it->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

// "byte 18 (line 1, column 18)" for the library's 1-based count of bytes read when parsing stopped.
std::string Place(const std::string& text, std::size_t byte) {
    const std::size_t stop = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "byte " + std::to_string(byte) + " (line " + std::to_string(line) + ", column " +
           std::to_string(stop - lineStart + 1) + ")";
}

// The JSON library's description of what is wrong, without its exception id and, for a parse error,
// without its own statement of the position (Place gives that).
std::string Detail(std::string_view what) {
    if (const auto id = what.find("] "); id != std::string_view::npos) {
        what.remove_prefix(id + 2);
    }
    if (what.starts_with("parse error")) {
        if (const auto position = what.find(": "); position != std::string_view::npos) {
            what.remove_prefix(position + 2);
        }
    }
    return std::string(what);
}

// The store held in `file`. Empty when the file is missing (`problem` stays empty) or cannot be
// read as a JSON object (`problem` says why, with the place of a syntax error). `damaged` tells a
// file that was read whole but holds no store, as opposed to one that could not be read at all.
std::optional<nlohmann::ordered_json> ReadStore(const std::filesystem::path& file, std::string& problem,
                                                bool* damaged = nullptr) {
    std::string text;
    const int error = ReadWholeFile(file, text);
    if (error == ENOENT) {
        return std::nullopt;
    }
    if (error != 0) {
        problem = "cannot be read: " + Reason(error);
        return std::nullopt;
    }
    if (damaged != nullptr) {
        *damaged = true;
    }
    if (text.empty()) {
        problem = "empty file, not a JSON object";
        return std::nullopt;
    }
    try {
        nlohmann::ordered_json values = nlohmann::ordered_json::parse(text);
        if (values.is_object()) {
            if (damaged != nullptr) {
                *damaged = false;
            }
            return values;
        }
        problem = std::string("holds a JSON ") + values.type_name() + ", not an object";
    } catch (const nlohmann::ordered_json::parse_error& parseError) {
        problem = "not valid JSON at " + Place(text, parseError.byte) + ": " + Detail(parseError.what());
    } catch (const nlohmann::ordered_json::exception& otherError) {
        problem = "not valid JSON: " + Detail(otherError.what());
    }
    return std::nullopt;
}

// `FILE.broken-20261225T093000Z` (UTC), or with `-2`, `-3`… after it when that name is taken.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = file.string() + ".broken-" + stamp;
    std::filesystem::path aside = base;
    std::error_code ignored;
    for (int copy = 2; std::filesystem::symlink_status(aside, ignored).type() != std::filesystem::file_type::not_found;
         ++copy) {
        aside = base + "-" + std::to_string(copy);
    }
    return aside;
}

// Only a regular file is ever moved: a store pointed at a device (`/dev/null`) or a link reads it as
// it is and leaves it in place.
bool IsRegularFile(const std::filesystem::path& file) {
    std::error_code ignored;
    return std::filesystem::symlink_status(file, ignored).type() == std::filesystem::file_type::regular;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file, Log& log, Trace& trace)
    : _file(std::move(file)), _log(log), _trace(trace) {
    Read();
}

std::filesystem::path PreferenceStore::DefaultPath() {
    // Relative values of XDG_DATA_HOME are invalid by its own rules and are ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "stillshot" / "prefs.json";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "stillshot" / "prefs.json";
    }
    return "prefs.json";
}

const std::filesystem::path& PreferenceStore::File() const {
    return _file;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return _values.contains(std::string(key));
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    const auto found = _values.find(std::string(key));
    if (found == _values.end()) {
        return fallback;
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return std::in_range<int>(value) ? static_cast<int>(value) : fallback;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return std::in_range<int>(value) ? static_cast<int>(value) : fallback;
    }
    return fallback;
}

std::string PreferenceStore::ValueText(std::string_view key) const {
    const auto found = _values.find(std::string(key));
    if (found == _values.end()) {
        return {};
    }
    return found->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    _values[std::string(key)] = value;
    Save(std::string(key));
    if (_trace.Wants("prefs")) {
        _trace.Write("prefs", {{"key", std::string(key)}, {"value", value}});
    }
}

void PreferenceStore::Read() {
    std::string problem;
    bool damaged = false;
    if (std::optional<nlohmann::ordered_json> values = ReadStore(_file, problem, &damaged)) {
        _values = std::move(*values);
    } else if (!problem.empty()) {
        std::string kept;
        if (damaged && IsRegularFile(_file)) {
            kept = SetAside();
        }
        _log.Error(_file.string() + ": " + problem + "; starting with no saved preferences" + kept);
    }
}

std::string PreferenceStore::SetAside() {
    const FileLock lock(_file.string() + ".lock");
    if (!lock.Error().empty()) {
        return " (not set aside: " + lock.Error() + ")";
    }
    // Another program may have set it aside, or saved a sound store, since it was read.
    std::string problem;
    bool damaged = false;
    if (ReadStore(_file, problem, &damaged) || !damaged || !IsRegularFile(_file)) {
        return {};
    }
    const std::filesystem::path aside = AsideName(_file);
    if (std::rename(_file.c_str(), aside.c_str()) != 0) {
        return " (not set aside: cannot rename it to " + aside.string() + ": " + Reason(errno) + ")";
    }
    return "; the damaged file is kept as " + aside.string();
}

void PreferenceStore::Save(const std::string& key) {
    std::string reason;
    std::error_code folderError;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), folderError);
    }
    if (folderError) {
        reason = "cannot create folder " + _file.parent_path().string() + ": " + folderError.message();
    } else {
        reason = SaveUnderLock(key);
    }
    if (!reason.empty()) {
        _log.Error(_file.string() + ": preferences not saved (" + reason +
                   "); the new value holds only until the program ends");
    }
}

std::string PreferenceStore::SaveUnderLock(const std::string& key) {
    const std::filesystem::path folder = _file.has_parent_path() ? _file.parent_path() : ".";
    const std::string temporaryPrefix = _file.filename().string() + ".tmp";
    const FileLock lock(_file.string() + ".lock");
    if (!lock.Error().empty()) {
        return lock.Error();
    }
    RemoveStaleTemporaries(folder, temporaryPrefix);

    // Another program may have saved since this store was read: its keys are kept, this key wins.
    // A file that is missing or damaged now is replaced by what this store holds.
    std::string damage;
    if (std::optional<nlohmann::ordered_json> stored = ReadStore(_file, damage)) {
        (*stored)[key] = _values[key];
        _values = std::move(*stored);
    }
    // Keys set from code may hold any bytes; invalid UTF-8 is stored as U+FFFD, never thrown.
    const std::string content =
        _values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';

    std::string temporary;
    if (std::string reason = WriteNewAndSync((folder / temporaryPrefix).string(), content, temporary);
        !reason.empty()) {
        return reason;
    }
    if (std::rename(temporary.c_str(), _file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return "cannot replace it with " + temporary + ": " + Reason(error);
    }
    SyncFolder(folder);
    return {};
}

}  // namespace platform
