/*
 * Runs a key-value store kept in a JSON file against real files in a folder made for each fixture
 * test. The tests write through one store and then read the file directly or open a second store
 * on it, so values must have passed through the disk. Other tests place damaged, blocked or
 * leftover files first and check both the logged errors and what remains in the folder. The last
 * groups fork writer processes that save at the same time or are killed in the middle of a save,
 * and then check that the file still parses and holds a permitted value. A separate group checks
 * how the default path follows the environment.
 */
#include "platform/io/PreferenceStore.h"
#include "support/CaseName.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so callers that
// must tell a missing file from an empty one check for existence separately.
std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed before the function returns and a store
// opened next sees the full text. Parent folders are not created, and a failed write is silent.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The files beside `file` whose names begin with its own name and `suffix`.
std::vector<std::filesystem::path> Beside(const std::filesystem::path& file, const std::string& suffix) {
    std::vector<std::filesystem::path> found;
    // The iteration order is unspecified, so callers may rely on the number and content of the
    // matches but not on their order. The iterator throws when the parent folder does not exist.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(file.filename().string() + suffix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The temporary files of writes to `file` found beside it.
std::vector<std::filesystem::path> Temporaries(const std::filesystem::path& file) {
    // The prefix matches a bare ".tmp" as well as ".tmp" followed by further characters.
    return Beside(file, ".tmp");
}

// The damaged stores set aside from `file`.
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& file) {
    return Beside(file, ".broken-");
}

// Each test gets its own folder under the system's temporary folder, removed afterwards, and a quiet
// log whose errors the test reads back.
class PreferenceStoreTest : public ::testing::Test {
protected:
    PreferenceStoreTest() { _log.SetEcho(false); }

    void SetUp() override {
        // The counter separates the tests of one process, and the process id separates test
        // processes running side by side. For example, the third test of process 812 gets a folder
        // ending in "812-2".
        static int made = 0;
        _folder = std::filesystem::temp_directory_path() /
                  ("stillshot-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        // Process ids are reused, so a folder of the same name may remain from a run that was cut
        // short. Its files would otherwise appear as this test's own.
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        _file = _folder / "prefs.json";
    }
    void TearDown() override {
        // The overload with an error code does not throw when the removal fails, so cleanup cannot
        // turn into a test failure.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // Keeps the order of the history, so back() is the latest error. It copies the texts, so a
    // result taken earlier does not change when more is logged.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const LogLine& line : _log.Recent()) {
            if (line.level == LogLevel::Error) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

    std::filesystem::path _folder;
    std::filesystem::path _file;
    Trace _trace;
    // Must stay below _trace: members are built in the order of declaration, and the log is given
    // the trace when it is built.
    Log _log{_trace};
};

TEST_F(PreferenceStoreTest, ValuesSurviveIntoASecondStoreOnTheSameFile) {
    // None of the three folders below _folder exists yet, so the first save has to create them.
    const std::filesystem::path file = _folder / "not" / "yet" / "there" / "prefs.json";
    {
        // The inner scope ends the first store before the second is opened, so the values can
        // reach the second one through the file alone.
        PreferenceStore store(file, _log, _trace);
        store.SetInt("CurrentLevel", 4);
        store.SetInt("Coins", -12);
        store.SetInt("CurrentLevel", 5);
    }
    PreferenceStore reopened(file, _log, _trace);

    EXPECT_EQ(reopened.File(), file);
    EXPECT_TRUE(reopened.HasKey("CurrentLevel"));
    EXPECT_EQ(reopened.GetInt("CurrentLevel"), 5);
    EXPECT_EQ(reopened.GetInt("Coins"), -12);
    // Comparing ordered_json objects includes the order of the keys. Setting "CurrentLevel" a
    // second time must therefore replace the value in its first place and not move it behind
    // "Coins".
    EXPECT_EQ(Json::parse(Contents(file)), Json::parse(R"({"CurrentLevel": 5, "Coins": -12})"));
    EXPECT_TRUE(Temporaries(file).empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, MissingFileIsAnEmptyStoreWithoutMessageAndIsNotCreatedByReading) {
    PreferenceStore store(_file, _log, _trace);

    EXPECT_FALSE(store.HasKey("CurrentLevel"));
    // Without a second argument the fallback is 0. With one, as on the next line, the caller's
    // value is returned.
    EXPECT_EQ(store.GetInt("CurrentLevel"), 0);
    EXPECT_EQ(store.GetInt("CurrentLevel", 7), 7);
    EXPECT_TRUE(_log.Recent().empty());
    EXPECT_FALSE(std::filesystem::exists(_file));
}

// A piece of JSON used as a stored value and what GetInt must make of it. An expected -99 means
// that the value is refused and the caller's fallback comes back.
struct StoredValueCase {
    const char* name;
    std::string json;
    int expected;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter in
// a failure message.
void PrintTo(const StoredValueCase& stored, std::ostream* out) {
    *out << stored.json << " -> " << stored.expected;
}

class PreferenceStoreValueTest : public PreferenceStoreTest,
                                 public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(PreferenceStoreValueTest, GetIntReadsIntegersThatFitAndFallsBackOtherwise) {
    // The text is pasted in without quoting, so a case decides the JSON type itself: 4 is a
    // number, while "\"4\"" is a string.
    WriteFile(_file, R"({"Value": )" + GetParam().json + "}");
    PreferenceStore store(_file, _log, _trace);

    // A key counts as present even when GetInt cannot use its value, null included. The fallback
    // -99 tells a refusal from a wrapped number: 2147483648 cut to 32 bits would read as
    // -2147483648.
    EXPECT_TRUE(store.HasKey("Value"));
    EXPECT_EQ(store.GetInt("Value", -99), GetParam().expected);
    EXPECT_TRUE(Errors().empty());
}

// The limits are tested on both sides: 2147483647 is returned and 2147483648 falls back. "4.0"
// falls back too, because the rule looks at the JSON type and not at whether the value is whole.
INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreValueTest,
    ::testing::Values(StoredValueCase{"Small", "4", 4},
                      StoredValueCase{"IntMin", "-2147483648", std::numeric_limits<int>::min()},
                      StoredValueCase{"IntMax", "2147483647", std::numeric_limits<int>::max()},
                      StoredValueCase{"AboveIntMax", "2147483648", -99},
                      StoredValueCase{"BelowIntMin", "-2147483649", -99},
                      StoredValueCase{"UnsignedMax", "18446744073709551615", -99},
                      StoredValueCase{"Fraction", "4.0", -99}, StoredValueCase{"Text", "\"4\"", -99},
                      StoredValueCase{"Bool", "true", -99}, StoredValueCase{"Null", "null", -99},
                      StoredValueCase{"Array", "[4]", -99}, StoredValueCase{"Object", "{\"n\": 4}", -99}),
    testing_support::CaseName());

// File content that cannot serve as a store, with a fragment of the explanation that the logged
// error must contain.
struct CorruptCase {
    std::string name;
    std::string content;
    std::string reason;
};

class PreferenceStoreCorruptTest : public PreferenceStoreTest,
                                   public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PreferenceStoreCorruptTest, ReportedOnceReadAsEmptyAndRepairedByTheNextWrite) {
    WriteFile(_file, GetParam().content);
    PreferenceStore store(_file, _log, _trace);

    // The constructor alone must have reported the damage, since nothing has been asked of the
    // store yet.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr(_file.string()));
    EXPECT_THAT(Errors()[0], HasSubstr(GetParam().reason));
    EXPECT_FALSE(store.HasKey("CurrentLevel"));
    EXPECT_EQ(store.GetInt("CurrentLevel", 1), 1);

    // The save must not report the old damage again, and the store opened after it must read a
    // sound file. The error count therefore stays at 1 to the end.
    store.SetInt("CurrentLevel", 2);
    EXPECT_EQ(Errors().size(), 1u);
    PreferenceStore repaired(_file, _log, _trace);
    EXPECT_EQ(repaired.GetInt("CurrentLevel"), 2);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_P(PreferenceStoreCorruptTest, DamagedFileIsSetAsideWithItsContentAndNamedInTheMessage) {
    WriteFile(_file, GetParam().content);
    PreferenceStore store(_file, _log, _trace);

    const std::vector<std::filesystem::path> aside = SetAside(_file);
    ASSERT_EQ(aside.size(), 1u);
    // The set-aside file has to hold the original bytes, so that the content can still be
    // recovered by hand. The next check shows that it was moved and not copied.
    EXPECT_EQ(Contents(aside[0]), GetParam().content);
    EXPECT_FALSE(std::filesystem::exists(_file));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("kept as " + aside[0].string()));

    // Saving and opening again must neither set a second file aside nor overwrite the first one.
    store.SetInt("CurrentLevel", 2);
    PreferenceStore again(_file, _log, _trace);
    EXPECT_EQ(SetAside(_file).size(), 1u);
    EXPECT_EQ(Contents(aside[0]), GetParam().content);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(PreferenceStoreTest, EachDamagedFileIsSetAsideUnderItsOwnName) {
    // Each pass damages the same path again and opens a store that moves the file away. If two of
    // them got the same name, the later one would replace the earlier and fewer than three
    // contents would be found.
    for (const char* content : {"{", "[1]", "{\"CurrentLevel\": }"}) {
        WriteFile(_file, content);
        PreferenceStore store(_file, _log, _trace);
    }

    std::vector<std::string> kept;
    for (const std::filesystem::path& aside : SetAside(_file)) {
        kept.push_back(Contents(aside));
    }
    EXPECT_THAT(kept, ::testing::UnorderedElementsAre("{", "[1]", "{\"CurrentLevel\": }"));
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(PreferenceStoreTest, AnEmptyDeviceInPlaceOfTheFileIsReadButNeverMoved) {
    const std::filesystem::path device = "/dev/null";
    // Checked before the store is opened, so that a machine without a usual /dev/null fails here
    // and is not mistaken for a store that moved the device.
    ASSERT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
    PreferenceStore store(device, _log, _trace);

    EXPECT_FALSE(store.HasKey("CurrentLevel"));
    EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
    // The device yields no bytes, which is reported as damage like an empty file. The message must
    // not claim a kept copy, because nothing was moved.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], ::testing::Not(HasSubstr("kept as")));
}

INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreCorruptTest,
    ::testing::Values(CorruptCase{"Truncated", R"({"CurrentLevel": 4)", "at byte 19 (line 1, column 19)"},
                      CorruptCase{"BadLiteral", "{\n  \"CurrentLevel\": four\n}", "(line 2, column 20)"},
                      CorruptCase{"TrailingGarbage", R"({"CurrentLevel": 4}}})", "at byte 20"},
                      CorruptCase{"NumberOverflow", R"({"CurrentLevel": 1e999})", "number overflow"},
                      CorruptCase{"Empty", "", "empty file"},
                      CorruptCase{"Array", "[4]", "holds a JSON array, not an object"},
                      CorruptCase{"Number", "4", "holds a JSON number, not an object"}),
    testing_support::CaseName());

TEST_F(PreferenceStoreTest, FolderInPlaceOfTheFileIsReportedAndReadAsEmpty) {
    // The path exists but cannot be read as a file, which differs from a missing file: that one is
    // accepted without a message.
    std::filesystem::create_directory(_file);
    PreferenceStore store(_file, _log, _trace);

    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr(_file.string()));
    EXPECT_FALSE(store.HasKey("CurrentLevel"));
}

TEST_F(PreferenceStoreTest, LeftoverTemporariesFromInterruptedWritesAreIgnoredAndRemoved) {
    {
        PreferenceStore earlier(_file, _log, _trace);
        earlier.SetInt("CurrentLevel", 3);
    }
    // The fixed name of earlier versions and the unique form of this one.
    const std::vector<std::filesystem::path> leftovers = {_file.string() + ".tmp",
                                                          _file.string() + ".tmpa1B2c3"};
    for (const std::filesystem::path& leftover : leftovers) {
        // The text is cut off and carries a different level. Reading a leftover by mistake would
        // show up as a 9 or as a logged error, and not as the expected 3.
        WriteFile(leftover, R"({"CurrentLevel": 9, "Cor)");
    }

    PreferenceStore store(_file, _log, _trace);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 3);
    store.SetInt("CurrentLevel", 4);

    EXPECT_TRUE(Errors().empty());
    // The save of level 4 clears away both forms of name, not just a temporary of its own.
    for (const std::filesystem::path& leftover : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    }
    EXPECT_EQ(PreferenceStore(_file, _log, _trace).GetInt("CurrentLevel"), 4);
}

// One way to make saving fail. The block function has to run before the store is opened, because
// it sets up the folder that the store will find.
struct UnwritableCase {
    std::string name;
    // Makes `file` impossible to write; returns the file's content beforehand, if it has one.
    std::optional<std::string> (*block)(const std::filesystem::path& file);
};

class PreferenceStoreUnwritableTest : public PreferenceStoreTest,
                                      public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(PreferenceStoreUnwritableTest, ReportsTheFileKeepsTheValueInMemoryAndTheOldFileIntact) {
    // SetUp does not create "blocked", so the case itself decides whether that name becomes a
    // folder or a file.
    const std::filesystem::path file = _folder / "blocked" / "prefs.json";
    const std::optional<std::string> before = GetParam().block(file);
    PreferenceStore store(file, _log, _trace);
    // Opening may already log an error, as it does for a folder in place of the file. The save is
    // therefore judged by the one error it adds and not by the total.
    const std::size_t errorsBefore = Errors().size();

    store.SetInt("CurrentLevel", 6);

    ASSERT_EQ(Errors().size(), errorsBefore + 1);
    EXPECT_THAT(Errors().back(), HasSubstr(file.string()));
    EXPECT_THAT(Errors().back(), HasSubstr("not saved"));
    EXPECT_EQ(store.GetInt("CurrentLevel"), 6);
    // A case returns content only if a readable file was there before. The failed save must leave
    // those bytes exactly as they were.
    if (before.has_value()) {
        EXPECT_EQ(Contents(file), *before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreUnwritableTest,
    ::testing::Values(UnwritableCase{"FolderIsAFile",
                                     [](const std::filesystem::path& file) -> std::optional<std::string> {
                                         // The parent's name now belongs to a regular file, so
                                         // neither a folder nor a file can be created below it.
                                         WriteFile(file.parent_path(), "a file where the folder should be");
                                         return std::nullopt;
                                     }},
                      UnwritableCase{"LockNameTakenByAFolder",
                                     [](const std::filesystem::path& file) -> std::optional<std::string> {
                                         // This also creates the "blocked" folder, which the
                                         // WriteFile call on the next line needs. A folder named
                                         // like the lock cannot be opened for writing as a file.
                                         std::filesystem::create_directories(file.string() + ".lock");
                                         WriteFile(file, R"({"CurrentLevel": 5})");
                                         return R"({"CurrentLevel": 5})";
                                     }},
                      UnwritableCase{"TargetIsAFolder",
                                     [](const std::filesystem::path& file) -> std::optional<std::string> {
                                         // A regular file cannot be renamed over a folder, and the
                                         // inner folder keeps this one from being deleted like an
                                         // empty one.
                                         std::filesystem::create_directories(file / "inside");
                                         return std::nullopt;
                                     }}),
    testing_support::CaseName());

TEST_F(PreferenceStoreTest, WritingKeepsOtherKeysTheirValuesAndOrder) {
    const std::string original =
        R"({"Volume": 0.5, "CurrentLevel": 1, "Name": "Аня", "Seen": [1, 2], "Audio": {"Muted": true}})";
    WriteFile(_file, original);
    PreferenceStore store(_file, _log, _trace);

    store.SetInt("CurrentLevel", 2);
    store.SetInt("Deaths", 7);

    // The expected object is ordered as well: assigning to "CurrentLevel" keeps its place in the
    // middle and "Deaths" goes to the end. The comparison thus covers order along with the values
    // of types that SetInt does not write.
    Json expected = Json::parse(original);
    expected["CurrentLevel"] = 2;
    expected["Deaths"] = 7;
    EXPECT_EQ(Json::parse(Contents(_file)), expected);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreferenceStoreTest, EachSetIntWritesAPrefsTraceRecord) {
    // The test uses a trace of its own and not the fixture's, which has no stream opened.
    std::ostringstream out;
    Trace trace;
    trace.OpenStream(out);
    trace.SetClock(30, 0.5, 0.5);
    PreferenceStore store(_file, _log, trace);

    store.SetInt("CurrentLevel", 4);
    // The repeated value must be traced too, so records count calls and not changes. This is why
    // two equal records are expected.
    store.SetInt("CurrentLevel", 4);

    std::istringstream lines(out.str());
    std::vector<Json> records;
    for (std::string line; std::getline(lines, line);) {
        records.push_back(Json::parse(line));
    }
    const Json expected = Json::parse(
        R"({"frame": 30, "real": 0.5, "time": 0.5, "kind": "prefs", "key": "CurrentLevel", "value": 4})");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], expected);
    EXPECT_EQ(records[1], expected);
}

TEST_F(PreferenceStoreTest, ASaveKeepsWhatAnotherStoreSavedSinceThisOneWasRead) {
    // Both stores are opened while the file does not exist, so neither has read what the other
    // will save.
    PreferenceStore first(_file, _log, _trace);
    PreferenceStore second(_file, _log, _trace);
    first.SetInt("CurrentLevel", 4);
    first.SetInt("Coins", 9);
    second.SetInt("CurrentLevel", 6);

    // The second store's save has to start from the file as it is now. Writing back the empty
    // state it read at first would lose "Coins". For the key that both set, the later save wins,
    // so 6 replaces 4.
    EXPECT_EQ(Json::parse(Contents(_file)), Json::parse(R"({"CurrentLevel": 6, "Coins": 9})"));
    EXPECT_EQ(second.GetInt("Coins"), 9);
    EXPECT_TRUE(Errors().empty());
}

// Starts a child process running `body` against the store on `file`, with its own quiet log, and
// returns its id, or -1 when none could be started. The child exits with 0 when its log holds no
// error, and dies with the test process if that ends first.
pid_t StartWriter(const std::filesystem::path& file, void (*body)(PreferenceStore& store, int writer),
                  int writer) {
    // fork returns 0 in the child, the child's id in the parent and -1 on failure. The last two
    // fall through to the return, and callers check for a positive id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        Trace trace;
        Log log(trace);
        log.SetEcho(false);
        PreferenceStore store(file, log, trace);
        // The child must not return from this function: it would run on through the test body and
        // TearDown and delete the folder its parent still uses. _exit also skips the exit handlers
        // and stream buffers inherited from the parent.
        body(store, writer);
        ::_exit(log.ErrorCount() == 0 ? 0 : 1);
    }
    return child;
}

// Writer w sets "CurrentLevel" to w * 1000000 + 1, + 2, ... until it is killed.
constexpr int WriterStride = 1000000;
// The round stays below the stride, so a value names its writer: 2000017 is writer 2 in round 17.
// Writer 2 ends at 2999999 and cannot reach the numbers of writer 3.
void SaveLevelsUntilKilled(PreferenceStore& store, int writer) {
    for (int round = 1; round < WriterStride; ++round) {
        store.SetInt("CurrentLevel", writer * WriterStride + round);
    }
}

TEST_F(PreferenceStoreTest, WritersKilledAtAnyMomentLeaveTheOldOrANewValue) {
    constexpr int Writers = 3;
    {
        PreferenceStore first(_file, _log, _trace);
        // Gives the file a valid value from the start, since a round may kill its writers before
        // one of them has saved.
        first.SetInt("CurrentLevel", 1);
    }
    std::mt19937 random(20261225);  // fixed seed: the same kill moments, to the scheduler's accuracy
    std::uniform_int_distribution<int> pause(0, 3000);  // microseconds
    for (int round = 0; round < 60; ++round) {
        std::vector<pid_t> writers;
        // The writers of a round are started together and killed one after another, so the later
        // ones are still competing for the file while an earlier one dies.
        for (int writer = 1; writer <= Writers; ++writer) {
            writers.push_back(StartWriter(_file, SaveLevelsUntilKilled, writer));
            ASSERT_GT(writers.back(), 0) << "cannot start a writer process";
        }
        for (const pid_t writer : writers) {
            ::usleep(static_cast<useconds_t>(pause(random)));
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
        }

        // With exceptions switched off, broken text gives a discarded value that is not an object.
        // The assertion can then report the round and the raw content.
        const Json stored = Json::parse(Contents(_file), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "round " << round << ": " << Contents(_file);
        ASSERT_TRUE(stored.value("CurrentLevel", Json()).is_number_integer())
            << "round " << round << ": " << stored;
        const int level = stored.at("CurrentLevel").get<int>();
        // Accepts the starting value or a number that some writer could have saved: 3000042
        // divides to 3 with remainder 42. A number such as 4000001 or 2000000 belongs to no
        // writer.
        const bool written = level == 1 || (level / WriterStride >= 1 && level / WriterStride <= Writers &&
                                            level % WriterStride != 0);
        ASSERT_TRUE(written) << "round " << round << ": " << level;
        // Each killed writer leaves at most its one temporary; the next write removes them.
        ASSERT_LE(Temporaries(_file).size(), static_cast<std::size_t>(Writers)) << "round " << round;
    }
    // A store opened after the last kill must still be able to save, whatever state the dead
    // writers left behind, and its save clears their temporaries.
    PreferenceStore last(_file, _log, _trace);
    last.SetInt("CurrentLevel", 2);
    EXPECT_TRUE(Temporaries(_file).empty());
    EXPECT_TRUE(Errors().empty());
}

// Saves the level after the stored one, over and over, until it is killed: every write is the same
// step from the old level to the new one.
void SaveNextLevelUntilKilled(PreferenceStore& store, int) {
    // Read once, outside the loop. Reading it again before each save would raise the level step by
    // step, and the test could no longer expect just the old level or the one after it.
    const int next = store.GetInt("CurrentLevel") + 1;
    for (;;) {
        store.SetInt("CurrentLevel", next);
    }
}

TEST_F(PreferenceStoreTest, AThousandKillsWhileSavingLeaveTheOldOrTheNewLevelAndNeverABrokenFile) {
    // How long one save takes on this disk, so that the kills fall before, during and after the
    // saver's first save however fast the disk syncs.
    constexpr int TimedSaves = 20;
    const auto started = std::chrono::steady_clock::now();
    {
        PreferenceStore first(_file, _log, _trace);
        for (int save = 0; save < TimedSaves; ++save) {
            first.SetInt("CurrentLevel", 1);
        }
    }
    // The average sets the range of the pauses. A save of 400 microseconds gives pauses from 0 to
    // 800, while one of 100 would give 200, which the lower limit raises to 500.
    const auto save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) /
                      TimedSaves;
    std::mt19937 random(1000);  // fixed seed: the same kill moments, to the scheduler's accuracy
    // Microseconds after the start: from before the saver has read the file to its second save.
    std::uniform_int_distribution<long long> pause(0, std::max<long long>(2 * save.count(), 500));
    int old = 1;
    int advanced = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t saver = StartWriter(_file, SaveNextLevelUntilKilled, 0);
        ASSERT_GT(saver, 0) << "cannot start a saver process";
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);

        const Json stored = Json::parse(Contents(_file), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "kill " << kill << ": " << Contents(_file);
        // A missing key reads as 0, which can equal neither the old level nor the next, because
        // the level starts at 1 and does not fall.
        const int level = stored.value("CurrentLevel", 0);
        ASSERT_TRUE(level == old || level == old + 1) << "kill " << kill << ": " << level << " after " << old;
        // Adds 1 when the saver finished a save before it was killed and 0 when it did not. The
        // level found becomes the starting point of the next saver, so a stored 7 may be followed
        // by 7 or 8.
        advanced += level - old;
        old = level;
    }
    PreferenceStore last(_file, _log, _trace);
    EXPECT_EQ(last.GetInt("CurrentLevel"), old);
    // A file set aside would mean that a saver's death had left damage, even if later saves had
    // hidden it.
    EXPECT_TRUE(SetAside(_file).empty());
    EXPECT_TRUE(Errors().empty());
    // The kills fell both before and during the saves.
    EXPECT_GT(advanced, 0);
    EXPECT_LT(advanced, 1000);
}

// Writer w sets its own key "Writer<w>" to 1, 2, ... 10, with "CurrentLevel" between.
void SaveOwnKey(PreferenceStore& store, int writer) {
    for (int count = 1; count <= 10; ++count) {
        store.SetInt("Writer" + std::to_string(writer), count);
        store.SetInt("CurrentLevel", writer);
    }
}

TEST_F(PreferenceStoreTest, WritersSavingAtOnceKeepEachOthersKeys) {
    constexpr int Writers = 4;
    // No writer touches "Volume", so it shows whether content from before the first save survives
    // 80 competing saves.
    WriteFile(_file, R"({"Volume": 0.5})");
    std::vector<pid_t> writers;
    for (int writer = 1; writer <= Writers; ++writer) {
        writers.push_back(StartWriter(_file, SaveOwnKey, writer));
        ASSERT_GT(writers.back(), 0) << "cannot start a writer process";
    }
    for (const pid_t writer : writers) {
        // The starting value -1 does not count as a normal exit, so the check also fails if
        // waitpid could not fill in the status.
        int status = -1;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer logged an error";
    }

    const Json stored = Json::parse(Contents(_file));
    EXPECT_EQ(stored.value("Volume", Json()), 0.5);
    for (int writer = 1; writer <= Writers; ++writer) {
        // A lost key reads as null, which differs from 10, so the test reports it with the stored
        // content and does not throw.
        EXPECT_EQ(stored.value("Writer" + std::to_string(writer), Json()), 10) << stored;
    }
    EXPECT_TRUE(Temporaries(_file).empty());
}

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
public:
    // The old value is copied into a string before the variable is changed, because the pointer
    // from getenv may become invalid once the environment is modified.
    ScopedVariable(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        Set(value);
    }
    // Restores the earlier state exactly: a variable that did not exist before is removed again
    // and not left empty.
    ~ScopedVariable() { Set(_old); }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // No value removes the variable, while an empty string leaves it set but empty. The default
    // path cases need both states.
    void Set(const std::optional<std::string>& value) {
        if (value.has_value()) {
            ::setenv(_name, value->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

    // Holds just the pointer, so the name must outlive the object. String literals, as used below,
    // do.
    const char* _name;
    std::optional<std::string> _old;
};

struct DefaultPathCase {
    const char* name;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::filesystem::path expected;
};

class PreferenceStoreDefaultPathTest : public ::testing::TestWithParam<DefaultPathCase> {};

TEST_P(PreferenceStoreDefaultPathTest, FollowsTheUserDataFolder) {
    // Both objects need names: an unnamed temporary would restore its variable at the end of the
    // statement, before DefaultPath() reads the environment.
    const ScopedVariable dataHome("XDG_DATA_HOME", GetParam().dataHome);
    const ScopedVariable home("HOME", GetParam().home);

    EXPECT_EQ(PreferenceStore::DefaultPath(), GetParam().expected);
}

// An absolute XDG_DATA_HOME is used directly. When it is unset, empty or relative, the path goes
// through HOME and ".local/share", and with neither variable it is a bare file name relative to
// the working directory.
INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, PreferenceStoreDefaultPathTest,
    ::testing::Values(DefaultPathCase{"DataHome", "/data/ann", "/home/ann", "/data/ann/stillshot/prefs.json"},
                      DefaultPathCase{"NoDataHome", std::nullopt, "/home/ann",
                                      "/home/ann/.local/share/stillshot/prefs.json"},
                      DefaultPathCase{"EmptyDataHome", "", "/home/ann",
                                      "/home/ann/.local/share/stillshot/prefs.json"},
                      DefaultPathCase{"RelativeDataHome", "relative/data", "/home/ann",
                                      "/home/ann/.local/share/stillshot/prefs.json"},
                      DefaultPathCase{"NoHome", std::nullopt, std::nullopt, "prefs.json"}),
    testing_support::CaseName());

}  // namespace
}  // namespace platform
