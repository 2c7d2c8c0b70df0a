/*
 * Writes records through a Trace and checks what comes out the other end, in a string stream, in a
 * file or as a hash. Output text is split into lines, each line is parsed as its own JSON object,
 * and the tests then compare key order, field values or the sequence of kinds. A trace takes its
 * output and kind filter first, and the clock set last before a write is the one stamped on that
 * record. The hash tests instead replay one fixed run under different outputs and compare the
 * resulting numbers.
 */
#include "platform/io/Trace.h"
#include "support/CaseName.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Json::parse throws on a malformed or blank line, so a record broken across lines fails the
// calling test instead of being skipped.
std::vector<Json> Records(const std::string& text) {
    std::vector<Json> records;
    for (const std::string& line : Lines(text)) {
        records.push_back(Json::parse(line));
    }
    return records;
}

// The ordered JSON type keeps keys as they stood in the text, so the result shows the written
// order; the default nlohmann type would sort them.
std::vector<std::string> Keys(const Json& record) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> Kinds(const std::string& text) {
    std::vector<std::string> kinds;
    for (const Json& record : Records(text)) {
        kinds.push_back(record.at("kind").get<std::string>());
    }
    return kinds;
}

TEST(Trace, RecordStartsWithClockAndKindThenFieldsInGivenOrder) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.SetClock(90, 1.5, 0.75);
    trace.Write("event", {{"name", "OnStartGame"}, {"delay", 0.25}, {"weapon", "Pistol"}});
    trace.Write("end", {{"frames", 91}});

    // Asserted rather than expected, because records[0] and records[1] are indexed below.
    ASSERT_EQ(Lines(out.str()).size(), 2u);
    const std::vector<Json> records = Records(out.str());
    EXPECT_THAT(Keys(records[0]), ElementsAre("frame", "real", "time", "kind", "name", "delay", "weapon"));
    EXPECT_EQ(records[0].at("frame").get<std::uint64_t>(), 90u);
    EXPECT_EQ(records[0].at("real").get<double>(), 1.5);
    EXPECT_EQ(records[0].at("time").get<double>(), 0.75);
    EXPECT_EQ(records[0].at("kind"), "event");
    EXPECT_EQ(records[0].at("weapon"), "Pistol");
    EXPECT_THAT(Keys(records[1]), ElementsAre("frame", "real", "time", "kind", "frames"));
}

TEST(Trace, RecordWithoutFieldsHasOnlyClockAndKind) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.Write("scene");
    // An explicit null counts as no fields, so this record must look just like the one before it.
    trace.Write("scene", nullptr);

    for (const Json& record : Records(out.str())) {
        EXPECT_THAT(Keys(record), ElementsAre("frame", "real", "time", "kind"));
    }
    // The loop above passes when nothing was written, so the count proves both records arrived.
    EXPECT_EQ(Records(out.str()).size(), 2u);
}

TEST(Trace, FieldsCannotOverwriteClockOrKind) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.SetClock(3, 0.05, 0.05);
    // The colliding "frame" and "kind" are dropped while "object" and "value" still follow in
    // order, so frame stays 3 rather than 999.
    trace.Write("active", {{"frame", 999}, {"kind", "forged"}, {"object", "Hero"}, {"value", false}});

    const Json record = Records(out.str()).at(0);
    EXPECT_THAT(Keys(record), ElementsAre("frame", "real", "time", "kind", "object", "value"));
    EXPECT_EQ(record.at("frame"), 3);
    EXPECT_EQ(record.at("kind"), "active");
}

// Compares with EXPECT_EQ and no tolerance: values such as 1.0 / 3.0 survive only if enough digits
// are printed to restore the same double.
TEST(Trace, DoublesReadBackExactly) {
    const std::vector<double> clocks = {0.1, 1.0 / 3.0, 1.0 / 60.0 * 7.0, 12345.678901234567, 1e-9};
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    for (double clock : clocks) {
        trace.SetClock(0, clock, clock * 0.05);
        trace.Write("timescale", {{"scale", 0.05}, {"fixed", clock}});
    }

    const std::vector<Json> records = Records(out.str());
    ASSERT_EQ(records.size(), clocks.size());
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        EXPECT_EQ(records[i].at("real").get<double>(), clocks[i]);
        EXPECT_EQ(records[i].at("time").get<double>(), clocks[i] * 0.05);
        EXPECT_EQ(records[i].at("fixed").get<double>(), clocks[i]);
    }
}

// The selected kinds go to SetKinds; the written ones are what must come out, in order and with
// repeats.
struct KindFilterCase {
    const char* name;
    std::vector<std::string> selected;
    std::vector<std::string> written;
};

class TraceKindFilter : public ::testing::TestWithParam<KindFilterCase> {};

TEST_P(TraceKindFilter, WritesOnlySelectedKinds) {
    const std::vector<std::string> offered = {"scene", "log", "prefs", "anim", "log", "end"};
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.SetKinds(GetParam().selected);
    for (const std::string& kind : offered) {
        const std::vector<std::string>& written = GetParam().written;
        // Wants has to agree with what Write then does for the same kind, since callers can use it
        // to decide whether a record is worth building.
        EXPECT_EQ(trace.Wants(kind), std::find(written.begin(), written.end(), kind) != written.end())
            << kind;
        trace.Write(kind, {{"n", 1}});
    }
    EXPECT_THAT(Kinds(out.str()), ElementsAreArray(GetParam().written));
}

// An empty selection lets all kinds through. Output follows the order of the writes, not of the
// selection: {"end", "prefs"} gives prefs, then end.
INSTANTIATE_TEST_SUITE_P(
    Trace, TraceKindFilter,
    ::testing::Values(KindFilterCase{"Every", {}, {"scene", "log", "prefs", "anim", "log", "end"}},
                      KindFilterCase{"One", {"log"}, {"log", "log"}},
                      KindFilterCase{"TwoInOfferedOrder", {"end", "prefs"}, {"prefs", "end"}},
                      KindFilterCase{"NoneOffered", {"routine"}, {}}),
    testing_support::CaseName());

TEST(Trace, ClosedTraceWantsNothingAndLosesEarlierRecords) {
    Trace trace;
    for (const char* kind : {"scene", "log", "end"}) {
        EXPECT_FALSE(trace.Wants(kind)) << kind;
    }
    // With no output open this record is dropped, not held back, so opening a stream later yields
    // only "end".
    trace.Write("scene", {{"index", 0}});
    trace.Flush();

    std::ostringstream out;
    trace.OpenStream(out);
    trace.Write("end", {{"frames", 1}});
    EXPECT_THAT(Kinds(out.str()), ElementsAre("end"));
}

TEST(Trace, InvalidUtf8InAFieldBecomesReplacementCharacter) {
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    // The byte 0xff never occurs in valid UTF-8. It must come out as U+FFFD, the bytes EF BF BD,
    // with the text around it kept and no exception from the JSON writer.
    trace.Write("text", {{"object", "Canvas/Label"}, {"value", std::string("ok \xff end")}});

    const Json record = Records(out.str()).at(0);
    EXPECT_EQ(record.at("value"), "ok \xEF\xBF\xBD end");
}

// Gives each test its own temporary folder, named from the process id and test name so that tests
// running in parallel processes don't share files.
class TraceFile : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::filesystem::temp_directory_path() /
                  ("stillshot-trace-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an interrupted run may already exist.
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    static std::string Contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path _folder;
};

TEST_F(TraceFile, FlushAndDestructionPutRecordsInTheFile) {
    const std::filesystem::path file = _folder / "run.jsonl";
    // Opening must replace this text; if it stayed, parsing the first line as JSON would throw.
    std::ofstream(file) << "old content\n";
    {
        Trace trace;
        std::string error;
        ASSERT_TRUE(trace.OpenFile(file, error)) << error;
        trace.Write("scene", {{"index", 1}, {"name", "Level01"}});
        trace.Flush();
        // Read while the trace is still open, so the record is here because of Flush.
        EXPECT_THAT(Kinds(Contents(file)), ElementsAre("scene"));
        // Not flushed explicitly; leaving the scope destroys the trace, which must write it out.
        trace.Write("end", {{"frames", 60}});
    }
    EXPECT_THAT(Kinds(Contents(file)), ElementsAre("scene", "end"));
}

TEST_F(TraceFile, UnopenableFileIsNamedInTheErrorAndKeepsThePreviousOutput) {
    // The parent folder is not created, which makes the open fail.
    const std::filesystem::path file = _folder / "missing-folder" / "run.jsonl";
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);

    std::string error;
    EXPECT_FALSE(trace.OpenFile(file, error));
    EXPECT_THAT(error, HasSubstr(file.string()));
    // The failed OpenFile must leave the earlier stream attached, so this record still lands in
    // it.
    trace.Write("end", {{"frames", 1}});
    EXPECT_THAT(Kinds(out.str()), ElementsAre("end"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Writes the same three records, one of them a watch, through a trace set up by `open`.
template <class Open>
std::uint64_t HashOfRun(Open open, int shotValue = 3) {
    Trace trace;
    // An `open` that does nothing leaves the trace closed, and the records are then hashed without
    // being written anywhere.
    open(trace);
    // Kinds listed here are left out of the hash, though they are still written to the output.
    trace.EnableHash({"watch"});
    trace.SetClock(1, 0.5, 0.5);
    trace.Write("event", {{"name", "start"}});
    trace.Write("watch", {{"path", "Hero"}});
    trace.SetClock(2, 1.0, 1.0);
    trace.Write("bot", {{"shot", shotValue}});
    return trace.Hash();
}

TEST(TraceHash, DoesNotDependOnWhereOrWhichKindsAreWritten) {
    std::ostringstream everything;
    std::ostringstream someKinds;
    const std::uint64_t closed = HashOfRun([](Trace&) {});
    const std::uint64_t all = HashOfRun([&everything](Trace& trace) { trace.OpenStream(everything); });
    const std::uint64_t filtered = HashOfRun([&someKinds](Trace& trace) {
        trace.OpenStream(someKinds);
        // The filter drops "event" from the output but not from the hash.
        trace.SetKinds({"bot"});
    });
    EXPECT_EQ(all, closed);
    EXPECT_EQ(filtered, closed);
    EXPECT_EQ(Kinds(everything.str()), (std::vector<std::string>{"event", "watch", "bot"}));
    EXPECT_EQ(Kinds(someKinds.str()), (std::vector<std::string>{"bot"}));
}

TEST(TraceHash, ChangesWithAnyHashedFieldButNotWithAnUnhashedKind) {
    const std::uint64_t base = HashOfRun([](Trace&) {});
    // Only the shot value differs, 4 instead of 3, and that alone must change the hash.
    EXPECT_NE(HashOfRun([](Trace&) {}, 4), base);
    // Repeats the calls of HashOfRun minus the "watch" record; the equal hash shows that an
    // excluded kind leaves no mark, not even through its position.
    Trace withoutWatch;
    withoutWatch.EnableHash({"watch"});
    withoutWatch.SetClock(1, 0.5, 0.5);
    withoutWatch.Write("event", {{"name", "start"}});
    withoutWatch.SetClock(2, 1.0, 1.0);
    withoutWatch.Write("bot", {{"shot", 3}});
    EXPECT_EQ(withoutWatch.Hash(), base);
}

TEST(TraceHash, MakesAClosedTraceWantEveryKind) {
    Trace trace;
    EXPECT_FALSE(trace.Wants("event"));
    // An empty exclusion list hashes all kinds, so Wants turns true even with no output open;
    // otherwise callers asking first would skip records the hash needs.
    trace.EnableHash({});
    EXPECT_TRUE(trace.Wants("event"));
    EXPECT_TRUE(trace.Hashing());
}

}  // namespace
}  // namespace platform
