#include "platform/io/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Creates or truncates `file`, writes `content` and syncs it to the disk. Returns why that failed, or
// an empty string. A file this call created is removed again when it could not be completed.
std::string WriteAndSync(const std::filesystem::path& file, std::string_view content) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return "cannot create " + file.string() + ": " + Reason(errno);
    }
    const auto fail = [&](const char* step) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(file.c_str());
        return std::string("cannot ") + step + " " + file.string() + ": " + Reason(error);
    };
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
        ::unlink(file.c_str());
        return "cannot close " + file.string() + ": " + Reason(error);
    }
    return {};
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

void PreferenceStore::SetInt(std::string_view key, int value) {
    _values[std::string(key)] = value;
    Save();
    if (_trace.Wants("prefs")) {
        _trace.Write("prefs", {{"key", std::string(key)}, {"value", value}});
    }
}

void PreferenceStore::Read() {
    std::string text;
    const int error = ReadWholeFile(_file, text);
    if (error == ENOENT) {
        return;
    }
    std::string problem;
    if (error != 0) {
        problem = "cannot be read: " + Reason(error);
    } else if (text.empty()) {
        problem = "empty file, not a JSON object";
    } else {
        try {
            nlohmann::ordered_json values = nlohmann::ordered_json::parse(text);
            if (values.is_object()) {
                _values = std::move(values);
                return;
            }
            problem = std::string("holds a JSON ") + values.type_name() + ", not an object";
        } catch (const nlohmann::ordered_json::parse_error& parseError) {
            problem = "not valid JSON at " + Place(text, parseError.byte) + ": " + Detail(parseError.what());
        } catch (const nlohmann::ordered_json::exception& otherError) {
            problem = "not valid JSON: " + Detail(otherError.what());
        }
    }
    _log.Error(_file.string() + ": " + problem + "; starting with no saved preferences");
}

void PreferenceStore::Save() {
    std::filesystem::path temporary = _file;
    temporary += ".tmp";
    // Keys set from code may hold any bytes; invalid UTF-8 is stored as U+FFFD, never thrown.
    const std::string content =
        _values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';

    std::string reason;
    std::error_code folderError;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), folderError);
    }
    if (folderError) {
        reason = "cannot create folder " + _file.parent_path().string() + ": " + folderError.message();
    } else {
        reason = WriteAndSync(temporary, content);
    }
    if (reason.empty() && std::rename(temporary.c_str(), _file.c_str()) != 0) {
        reason = "cannot replace it with " + temporary.string() + ": " + Reason(errno);
        ::unlink(temporary.c_str());
    }
    if (!reason.empty()) {
        _log.Error(_file.string() + ": preferences not saved (" + reason +
                   "); the new value holds only until the program ends");
    }
}

}  // namespace platform
