#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/ProgramRun.h"

namespace {

using ::testing::StartsWith;
using testing_support::Lines;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

const std::filesystem::path Replays = std::filesystem::path(STILLSHOT_TEST_FIXTURES).parent_path() / "replays";

struct RegressionCase {
    std::string name;
    std::string file;     // under tests/replays/
    std::string outcome;  // how the recorded game ended
};

class RegressionReplay : public ::testing::TestWithParam<RegressionCase> {};

// Games played in the window and recorded: each still ends as it did, and its trace hash matches.
// After a change of behaviour, scripts/record-replays.sh records them anew.
TEST_P(RegressionReplay, EndsAsRecordedWithTheRecordedHash) {
    const RegressionCase& entry = GetParam();
    TemporaryFolder folder;
    const auto replayed = RunProgram({"run", "--replay", (Replays / entry.file).string()}, folder);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    const std::vector<std::string> lines = Lines(replayed.err);
    ASSERT_EQ(lines.size(), 2u) << replayed.err;
    EXPECT_THAT(lines[0], StartsWith("outcome: " + entry.outcome + ","));
    EXPECT_THAT(lines[1], StartsWith("replay: matched"));
}

INSTANTIATE_TEST_SUITE_P(Games, RegressionReplay,
                         ::testing::Values(RegressionCase{"WonLevel", "won-level.json", "victory"},
                                           RegressionCase{"LostLevel", "lost-level.json", "defeat-hero"},
                                           RegressionCase{"HostageShot", "hostage-shot.json", "defeat-hostage"}),
                         testing_support::CaseName{});

}  // namespace
