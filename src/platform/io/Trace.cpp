#include "platform/io/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace platform {

Trace::Trace() = default;

Trace::~Trace() {
    Flush();
}

void Trace::OpenStream(std::ostream& out) {
    Flush();
    _out = &out;
    if (_file.is_open()) {
        _file.close();
    }
}

bool Trace::OpenFile(const std::filesystem::path& file, std::string& error) {
    std::ofstream opened(file, std::ios::binary | std::ios::trunc);
    if (!opened.is_open()) {
        error = "cannot open trace file '" + file.string() + "' for writing: " + std::strerror(errno);
        return false;
    }
    Flush();
    _file = std::move(opened);
    _out = &_file;
    return true;
}

void Trace::SetKinds(std::vector<std::string> kinds) {
    _kinds = std::move(kinds);
}

bool Trace::Selected(std::string_view kind) const {
    if (_out == nullptr) {
        return false;
    }
    return _kinds.empty() || std::find(_kinds.begin(), _kinds.end(), kind) != _kinds.end();
}

bool Trace::Wants(std::string_view kind) const {
    return _hashing || Selected(kind);
}

void Trace::EnableHash(std::vector<std::string> unhashed) {
    _hashing = true;
    _unhashed = std::move(unhashed);
}

void Trace::FoldIntoHash(std::string_view line) {
    constexpr std::uint64_t Prime = 1099511628211ull;
    for (const char byte : line) {
        _hash = (_hash ^ static_cast<unsigned char>(byte)) * Prime;
    }
}

void Trace::SetClock(std::uint64_t frame, double real, double time) {
    _frame = frame;
    _real = real;
    _time = time;
}

void Trace::Write(std::string_view kind, nlohmann::ordered_json fields) {
    if (!Wants(kind)) {
        return;
    }
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["frame"] = _frame;
    record["real"] = _real;
    record["time"] = _time;
    record["kind"] = std::string(kind);
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) {
            record.emplace(key, std::move(value));
        }
    }
    // Texts reach the trace from anywhere (object names, log lines); a stray invalid UTF-8 byte
    // becomes U+FFFD instead of an exception in the middle of a frame.
    const std::string line =
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    if (_hashing && std::find(_unhashed.begin(), _unhashed.end(), kind) == _unhashed.end()) {
        FoldIntoHash(line);
    }
    if (Selected(kind)) {
        *_out << line;
    }
}

void Trace::Flush() {
    if (_out != nullptr) {
        _out->flush();
    }
}

double Trace::Decimal(float value) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    // The fewest significant digits that read back as the same float (at most 9 for any float),
    // each try correctly rounded: the same digits as the shortest round trip. Written with printf,
    // since the browser toolchain's library has no floating-point to_chars.
    char text[32];
    for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return std::strtod(text, nullptr);
}

}  // namespace platform
