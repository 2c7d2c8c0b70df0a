#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The run's trace: JSON Lines, one record per line. Every record starts with the clock of the frame
// it was written in — `frame`, `real` (real seconds since the run began), `time` (scaled seconds) —
// then `kind`, then the record's own fields in the order the caller gave them.
//
// Records are written to the stream as they come but flushed only by Flush() and the destructor,
// so a trace of every frame costs no system call per line.
namespace platform {

class Trace {
public:
    // Closed: Wants() is false and Write() does nothing until a stream or file is opened.
    Trace();
    ~Trace();

    // The trace may point into its own file stream, so it stays where it was made.
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes to `out` from now on; the caller keeps the stream alive (e.g. std::cout for "-").
    void OpenStream(std::ostream& out);
    // Writes to `file`, replacing its content. On failure returns false, sets `error` to a sentence
    // naming the file and the reason, and keeps the previous output.
    bool OpenFile(const std::filesystem::path& file, std::string& error);

    // Only these kinds are written from now on; an empty list selects every kind.
    void SetKinds(std::vector<std::string> kinds);
    // True when a record of `kind` would be written or hashed, so callers can skip building its fields.
    bool Wants(std::string_view kind) const;

    // From now on every record of every kind but `unhashed` is built and folded into Hash(), whether
    // it is written or not, so that a hash of the run never depends on --trace or --trace-kinds.
    void EnableHash(std::vector<std::string> unhashed);
    bool Hashing() const { return _hashing; }
    // 64-bit FNV-1a over the hashed records' lines as they would be written, newline included.
    std::uint64_t Hash() const { return _hash; }

    // The clock stamped on the records that follow; the engine updates it each frame.
    void SetClock(std::uint64_t frame, double real, double time);

    // `fields` is an object (or null for none). A field named like one of the four leading keys is
    // dropped: those belong to the clock and the kind.
    void Write(std::string_view kind, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void Flush();

    // The double that prints as the float's shortest decimal form (0.2f → 0.2, not
    // 0.20000000298023224), so that traced floats read as they were written.
    static double Decimal(float value);

private:
    bool Selected(std::string_view kind) const;
    void FoldIntoHash(std::string_view line);

    std::ostream* _out = nullptr;
    std::ofstream _file;
    std::vector<std::string> _kinds;
    bool _hashing = false;
    std::vector<std::string> _unhashed;
    std::uint64_t _hash = 14695981039346656037ull;  // FNV-1a's offset basis
    std::uint64_t _frame = 0;
    double _real = 0.0;
    double _time = 0.0;
};

}  // namespace platform
