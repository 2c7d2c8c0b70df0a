/*
 * Sends errors and information through one Write, which counts, echoes, traces and then stores the
 * line. The trace is held by reference, so it must outlive the log.
 */
#include "platform/io/Log.h"

#include <iostream>

namespace platform {

namespace {

constexpr std::size_t RecentCapacity = 1000;

const char* LevelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

}  // namespace

Log::Log(Trace& trace) : _trace(trace) {}

void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}

void Log::SetEcho(bool toStandardError) {
    _echo = toStandardError;
}

const std::deque<LogLine>& Log::Recent() const {
    return _recent;
}

std::size_t Log::ErrorCount() const {
    return _errorCount;
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) {
        ++_errorCount;
    }
    if (_echo) {
        std::cerr << LevelName(level) << ": " << text << '\n';
    }
    // Asked first, so no record or string copy is built for a trace that doesn't want it.
    if (_trace.Wants("log")) {
        _trace.Write("log", {{"level", LevelName(level)}, {"text", std::string(text)}});
    }
    _recent.push_back({level, std::string(text)});
    // Each call adds one line, so dropping one is enough: the 1001st pushes out the first.
    if (_recent.size() > RecentCapacity) {
        _recent.pop_front();
    }
}

}  // namespace platform
