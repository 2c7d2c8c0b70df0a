/*
 * Runs the balance command as a separate program and checks its exit status, both output streams,
 * the JSON report and the chart. The seed and summary functions are called directly with hand-made
 * games, so their arithmetic is checked without playing a level. Program runs write into a
 * temporary folder, and what a test needs later is read out as text first. The refused command
 * lines share one parameterised test that compares the complete error line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/BalanceCommand.h"
#include "app/BalanceReport.h"
#include "support/CaseName.h"
#include "support/ProgramRun.h"

namespace {

using platform::Json;
using testing_support::ProgramOutcome;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

// Two balancing runs of the same options, each in its own folder: their reports must match to the
// byte, whatever order the child processes finished in.
TEST(Balance, TheSameOptionsGiveTheSameReportTwice) {
    std::vector<std::string> reports;
    std::vector<std::string> tables;
    // One level, two reaction times, one aim error and two runs make 1 x 2 x 1 x 2 = 4 games. With
    // three jobs they can overlap, so the finishing order may differ between the two attempts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TemporaryFolder folder;
        const auto out = folder.Path() / "balance.json";
        const auto chart = folder.Path() / "chart.svg";
        const ProgramOutcome outcome =
            RunProgram({"balance", "--levels", "1-1", "--runs", "2", "--reaction", "0.25,1.5", "--error",
                        "40", "--jobs", "3", "--out", out.string(), "--chart", chart.string()},
                       folder);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The folder lasts for one attempt, so the texts are copied out here for the comparison
        // after the loop.
        reports.push_back(ReadFile(out));
        tables.push_back(outcome.out);
        EXPECT_THAT(ReadFile(chart), ::testing::HasSubstr("<polyline"));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(tables[0], tables[1]);

    const Json report = Json::parse(reports[0]);
    ASSERT_EQ(report["results"].size(), 2u) << "one line a level and setting";
    // Two settings with two runs each: the games are listed singly, beside the two result lines
    // that sum them up.
    ASSERT_EQ(report["games"].size(), 4u);
    std::set<int> seeds;
    for (const Json& game : report["games"]) {
        seeds.insert(game["seed"].get<int>());
        // A game that ran out of time undecided would still be reproducible, so the equality above
        // would not notice it.
        EXPECT_NE(game["outcome"], "none") << game.dump();
    }
    EXPECT_EQ(seeds.size(), 4u) << "every game has its own seed";
    const std::vector<std::string> lines = testing_support::Lines(tables[0]);
    // Two lines come before the rows and each setting adds one, so index 2 is the first row: level
    // 1, reaction 0.25, error 40, 2 games.
    ASSERT_EQ(lines.size(), 4u) << tables[0];
    EXPECT_THAT(lines[2], ::testing::StartsWith("| 1 | 0.25 | 40 | 2 | "));
}

// A game whose run is refused leaves no result: the balancing run names the game, passes on what
// the child said and fails, rather than report the level as undecided.
TEST(Balance, AGameWhoseRunFailsIsReportedWithTheChildsErrors) {
    TemporaryFolder folder;
    // The build list names two scene files that are never written, so the child refuses to start
    // and no game is played.
    folder.Write("content/build.json", R"({"scenes": ["scenes/Manager.json", "scenes/Level.json"]})");
    const ProgramOutcome outcome = RunProgram({"balance", "--assets", (folder.Path() / "content").string(),
                                               "--runs", "1", "--out", (folder.Path() / "b.json").string()},
                                              folder);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("stillshot balance: the game of level 1 with seed "));
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("no scene file 'scenes/Manager.json'"));
    // A failed balancing prints no table, so a caller reading standard output cannot take a
    // partial one for a result.
    EXPECT_EQ(outcome.out, "");
}

TEST(Balance, AGameSeedDependsOnLevelSettingAndRunAlone) {
    const app::BotSetting quick{0.25, 0.0};
    const app::BotSetting slow{0.5, 0.0};
    const app::BotSetting wild{0.25, 20.0};
    EXPECT_EQ(app::GameSeed(1, quick, 0), app::GameSeed(1, quick, 0));
    // Each later seed changes one input of the first: the level, the reaction time, the aim error
    // or the run. If GameSeed ignored one of them, two entries would fall together and the set
    // would hold fewer than five.
    const std::set<std::int32_t> seeds = {app::GameSeed(1, quick, 0), app::GameSeed(2, quick, 0),
                                          app::GameSeed(1, slow, 0), app::GameSeed(1, wild, 0),
                                          app::GameSeed(1, quick, 1)};
    EXPECT_EQ(seeds.size(), 5u);
}

TEST(Balance, TheSummarySplitsLossesByCauseAndCountsKillsPerShot) {
    const std::vector<app::BotSetting> settings = {{0.25, 0.0}, {1.0, 0.0}};
    // The second number of a game is its index into settings. Level 1 has two games for each
    // setting, level 2 has one for the first setting and none for the second.
    const std::vector<app::GameResult> games = {
        {1, 0, 0, 11, "victory", 4, 5, 0, 30.0},        {1, 0, 1, 12, "defeat-hero", 2, 6, 1, 20.0},
        {1, 1, 0, 13, "defeat-hostage", 1, 3, 0, 10.0}, {1, 1, 1, 14, "none", 0, 1, 0, 180.0},
        {2, 0, 0, 15, "victory", 6, 6, 0, 40.0},
    };
    const std::vector<app::SettingSummary> summaries = app::Summarise(games, {1, 2}, settings);
    // Summaries go level by level and, within a level, setting by setting: index 1 is level 1 with
    // the second setting, index 2 is level 2 with the first.
    ASSERT_EQ(summaries.size(), 4u);
    EXPECT_EQ(summaries[0].games, 2);
    EXPECT_DOUBLE_EQ(summaries[0].WinRate(), 0.5);
    EXPECT_EQ(summaries[0].heroShot, 1);
    // Kills and shots are summed before dividing: (4 + 2) / (5 + 6). Averaging the games' own
    // rates, 4/5 and 2/6, would give about 0.57 instead of 0.55.
    EXPECT_DOUBLE_EQ(summaries[0].HitRate(), 6.0 / 11.0);
    // (30 + 20) seconds over 2 games.
    EXPECT_DOUBLE_EQ(summaries[0].PerGame(summaries[0].levelSeconds), 25.0);
    EXPECT_EQ(summaries[1].hostageShot, 1);
    // The undecided game still counts as a game, so it lowers the win rate without adding to
    // either kind of loss.
    EXPECT_EQ(summaries[1].undecided, 1);
    EXPECT_DOUBLE_EQ(summaries[1].WinRate(), 0.0);
    EXPECT_EQ(summaries[2].wins, 1);
    EXPECT_EQ(summaries[3].games, 0) << "a level and setting without games stays empty, never divides by 0";
    EXPECT_DOUBLE_EQ(summaries[3].HitRate(), 0.0);
}

// One refused command line. The name becomes the test's suffix through CaseName, and the message
// leaves out the "stillshot: " prefix and the line end, which the test adds.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class BalanceArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(BalanceArguments, AreRefusedOnOneLineWithStatusTwo) {
    TemporaryFolder folder;
    // The output path comes first and points into the temporary folder, so a case that was
    // accepted by mistake would not write its report elsewhere.
    std::vector<std::string> args = {"balance", "--out", (folder.Path() / "b.json").string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const ProgramOutcome outcome = RunProgram(args, folder);
    EXPECT_EQ(outcome.status, 2);
    // Comparing the whole stream, line end included, also proves that nothing else was printed.
    EXPECT_EQ(outcome.err, "stillshot: " + GetParam().message + "\n");
    EXPECT_EQ(outcome.out, "");
}

// For ranges and lists the message quotes just the part at fault: '0' out of 0-2 and '-1' out of
// 0.25,-1. A reversed range is quoted whole, because neither end is wrong alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceArguments,
    ::testing::Values(
        ArgumentCase{
            "LevelsBackwards", {"--levels", "9-3"}, "--levels expects A-B with A at most B, got '9-3'"},
        ArgumentCase{
            "LevelZero", {"--levels", "0-2"}, "--levels expects a whole number from 1 to 10000, got '0'"},
        ArgumentCase{"NoRuns", {"--runs", "0"}, "--runs expects a whole number from 1 to 100000, got '0'"},
        ArgumentCase{
            "UnknownBot", {"--bot", "sniper"}, "--bot expects a bot kind, aim or passive, got 'sniper'"},
        ArgumentCase{"NegativeReaction",
                     {"--reaction", "0.25,-1"},
                     "--reaction expects values from 0 to 60, got '-1'"},
        ArgumentCase{"WordForError", {"--error", "wide"}, "--error expects a number, got 'wide'"},
        ArgumentCase{"NoJobs", {"--jobs", "0"}, "--jobs expects a whole number from 1 to 1024, got '0'"},
        ArgumentCase{"UnknownOption", {"--level", "1"}, "unknown option '--level'"}),
    testing_support::CaseName{});

}  // namespace
