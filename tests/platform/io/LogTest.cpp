/*
 * Sends messages through a log and checks where they arrive: as a JSON record in the trace stream,
 * as an entry in the in-memory history, and as a line on standard error while echo is on. The
 * tests build a Trace first and hand it to the Log, so trace setup such as the stream, the clock
 * and the kind filter comes before the first message. Results are read back from a string stream,
 * from Recent() and from captured standard error.
 */
#include "platform/io/Log.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

struct LineCase {
    const char* name;
    LogLevel level;
    std::string text;
    std::string levelName;
};

class LogLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLineTest, ReachesTraceAndHistoryByteForByte) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.SetClock(12, 0.2, 0.1);
    Log log(trace);
    log.SetEcho(false);

    if (GetParam().level == LogLevel::Error) {
        log.Error(GetParam().text);
    } else {
        log.Info(GetParam().text);
    }

    // Parsing the whole stream as one JSON document also shows that a single record was written,
    // because parse throws on anything after the first value. Parsing undoes the escapes, so the
    // text can be compared with the original message.
    const Json record = Json::parse(out.str());
    EXPECT_EQ(record.at("frame"), 12);
    EXPECT_EQ(record.at("kind"), "log");
    EXPECT_EQ(record.at("level"), GetParam().levelName);
    EXPECT_EQ(record.at("text").get<std::string>(), GetParam().text);
    ASSERT_EQ(log.Recent().size(), 1u);
    EXPECT_EQ(log.Recent().back().level, GetParam().level);
    EXPECT_EQ(log.Recent().back().text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogLineTest,
    ::testing::Values(LineCase{"ErrorInCyrillic", LogLevel::Error, "Не удалось загрузить уровень", "error"},
                      LineCase{"Info", LogLevel::Info, "scene 3 loaded in 0.25 s", "info"},
                      LineCase{"ErrorWithEscapes", LogLevel::Error, "quote \" backslash \\ tab \t", "error"},
                      LineCase{"EmptyInfo", LogLevel::Info, "", "info"}),
    testing_support::CaseName());

TEST(Log, EchoWritesOneLinePerMessageToStandardError) {
    Trace trace;
    Log log(trace);

    ::testing::internal::CaptureStderr();
    log.Error("Не удалось сохранить");
    log.Info("level 2");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: Не удалось сохранить\ninfo: level 2\n");

    log.SetEcho(false);
    ::testing::internal::CaptureStderr();
    log.Error("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.Recent().back().text, "quiet");
}

TEST(Log, HistoryKeepsTheLastThousandLinesAndCountsEveryError) {
    Trace trace;
    Log log(trace);
    log.SetEcho(false);

    for (int i = 0; i < 1500; ++i) {
        if (i % 3 == 0) {
            log.Error("line " + std::to_string(i));
        } else {
            log.Info("line " + std::to_string(i));
        }
    }

    // The messages run from 0 to 1499, so the last thousand begin at 500. Errors fall on multiples
    // of 3, from 0 to 1497, which makes 500 of them. Some have already left the history, so the
    // count cannot come from Recent().
    ASSERT_EQ(log.Recent().size(), 1000u);
    EXPECT_EQ(log.Recent().front().text, "line 500");
    EXPECT_EQ(log.Recent().back().text, "line 1499");
    EXPECT_EQ(log.ErrorCount(), 500u);
}

TEST(Log, TraceFilterWithoutLogKindLeavesTraceEmptyButHistoryFull) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    // The filter lets "prefs" records through and so drops the log's own kind, "log". History and
    // error count must not depend on it.
    trace.SetKinds({"prefs"});
    Log log(trace);
    log.SetEcho(false);

    log.Error("not traced");

    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(log.ErrorCount(), 1u);
    EXPECT_EQ(log.Recent().size(), 1u);
}

}  // namespace
}  // namespace platform
