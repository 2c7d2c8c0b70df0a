#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"

namespace {

using platform::Json;

// The difficulty rises with the level number: the slowest reaction of the aiming bot that still
// clears every group falls from level to level. Each level is won at `wins` and lost to a phase's
// return fire at `loses` (real seconds from the weapon's readiness to the tap), whatever the seed.
struct DifficultyCase {
    const char* name;
    const char* file;  // under assets/scenes
    const char* wins;
    const char* loses;
};

void PrintTo(const DifficultyCase& level, std::ostream* out) {
    *out << level.name;
}

// The outcome record of one game of the level as a player meets it: the manager scene with the
// level as saved progress.
Json PlayOnce(const DifficultyCase& level, const char* reaction) {
    testing_support::TemporaryFolder folder;
    const auto prefs = folder.Write(
        "prefs.json", Json{{"CurrentLevel", testing_support::ShippedBuildIndex(level.file)}}.dump());
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        {"run", "--scene", "0", "--prefs", prefs.string(), "--bot", "aim", "--bot-reaction", reaction, "--seconds",
         "120", "--until-outcome", "--trace", "-", "--trace-kinds", "end"},
        folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    testing_support::ExpectOnlyTheOutcomeLine(outcome.err);
    const std::vector<Json> records = testing_support::JsonLines(outcome.out);
    return records.empty() ? Json::object() : records.back();
}

class LevelDifficulty : public ::testing::TestWithParam<DifficultyCase> {};

TEST_P(LevelDifficulty, TheAimingBotClearsEveryGroupInTimeAtItsReactionAndFallsToTheReturnFireWhenSlower) {
    const Json won = PlayOnce(GetParam(), GetParam().wins);
    EXPECT_EQ(won["outcome"], "victory") << won.dump();
    EXPECT_EQ(won["timeouts"], 0) << won.dump();

    const Json lost = PlayOnce(GetParam(), GetParam().loses);
    EXPECT_EQ(lost["outcome"], "defeat-hero") << lost.dump();
    EXPECT_GE(lost["timeouts"].get<int>(), 1) << lost.dump();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelDifficulty,
                         ::testing::Values(DifficultyCase{"Level01", "Level01.json", "1", "1.5"},
                                           DifficultyCase{"Level02", "Level02.json", "1", "1.5"},
                                           DifficultyCase{"Level03", "Level03.json", "0.75", "1"},
                                           DifficultyCase{"Level04", "Level04.json", "0.75", "1"},
                                           DifficultyCase{"Level05", "Level05.json", "0.5", "1"},
                                           DifficultyCase{"Level06", "Level06.json", "0.5", "0.75"},
                                           DifficultyCase{"Level07", "Level07.json", "0.5", "0.75"},
                                           DifficultyCase{"Level08", "Level08.json", "0.25", "0.75"},
                                           DifficultyCase{"Level09", "Level09.json", "0.25", "0.5"},
                                           DifficultyCase{"Level10", "Level10.json", "0.25", "0.5"}),
                         testing_support::CaseName{});

}  // namespace
