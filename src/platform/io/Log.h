#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/io/Trace.h"

// Error and information lines of a run. Each line goes to standard error (`error: TEXT`,
// `info: TEXT`) unless echo is off, to the trace as a `log` record, and to a short history that
// tests and tools read back. Texts are UTF-8 and pass through byte for byte.
namespace platform {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    explicit Log(Trace& trace);

    void Error(std::string_view text);
    void Info(std::string_view text);

    // On by default; tests turn it off to keep their output clean.
    void SetEcho(bool toStandardError);

    // The last 1000 lines, oldest first.
    const std::deque<LogLine>& Recent() const;
    // Every error since the log was made, including those that have left Recent().
    std::size_t ErrorCount() const;

private:
    void Write(LogLevel level, std::string_view text);

    Trace& _trace;
    bool _echo = true;
    std::deque<LogLine> _recent;
    std::size_t _errorCount = 0;
};

}  // namespace platform
