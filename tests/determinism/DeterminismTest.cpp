// Each level of the build, played by the aiming bot to its outcome, traces the same frames every
// time: twice in this process and once in a child process running the program, and as the stored
// golden hash says. A change of behaviour changes the hash; scripts/update-golden.sh renews the
// goldens on purpose.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "platform/io/JsonFile.h"
#include "support/CaseName.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

const std::filesystem::path GoldenFile =
    std::filesystem::path(STILLSHOT_TEST_FIXTURES).parent_path() / "determinism" / "golden.json";
// Set to 1 by scripts/update-golden.sh: the hashes measured are stored instead of compared.
constexpr const char* UpdateVariable = "STILLSHOT_UPDATE_GOLDEN";
// Real seconds: longer than any level takes the bot to win or lose.
constexpr double LevelTimeLimit = 180.0;

struct LevelCase {
    std::string name;   // "Level01"
    int buildIndex = 0;
    std::string scene;  // "scenes/Level01.json", the golden's key
};

// Every scene of the build list after the manager scene.
std::vector<LevelCase> LevelsOfTheBuild() {
    platform::LoadErrors errors;
    const auto build =
        platform::ReadJsonFile(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "build.json", "build.json", errors);
    std::vector<LevelCase> levels;
    if (!build || !build->contains("scenes") || !(*build)["scenes"].is_array()) {
        return levels;
    }
    const platform::Json& scenes = (*build)["scenes"];
    for (std::size_t index = 1; index < scenes.size(); ++index) {
        const std::string scene = scenes[index].get<std::string>();
        levels.push_back({std::filesystem::path(scene).stem().string(), static_cast<int>(index), scene});
    }
    return levels;
}

// 64-bit FNV-1a of the trace's bytes, as 16 hex digits.
std::string HashOf(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

app::RunOptions BotRun(const LevelCase& level, const std::filesystem::path& prefs) {
    app::RunOptions options;
    options.scene = std::to_string(level.buildIndex);
    options.bot.kind = app::BotKind::Aim;
    options.untilOutcome = true;
    options.seconds = LevelTimeLimit;
    options.prefs = prefs;
    return options;
}

// Plays the level in this process and returns its whole trace. Each run starts from no saved
// progress at the same preference path, as the child's does.
std::string TraceInThisProcess(const LevelCase& level, const testing_support::TemporaryFolder& folder) {
    const std::filesystem::path prefs = folder.Path() / "prefs.json";
    std::filesystem::remove(prefs);
    app::RunOptions options = BotRun(level, prefs);
    options.trace = (folder.Path() / "trace.jsonl").string();
    app::Runner run;
    std::string error;
    EXPECT_TRUE(run.Prepare(options, app::FramePacing::Fixed, error)) << error;
    run.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run.RunHeadless(out, err), 0) << err.str();
    return testing_support::ReadFile(*options.trace);
}

std::string TraceInAChildProcess(const LevelCase& level, const testing_support::TemporaryFolder& folder) {
    const std::filesystem::path prefs = folder.Path() / "prefs.json";
    std::filesystem::remove(prefs);
    const testing_support::ProgramOutcome run = testing_support::RunProgram(
        {"run", "--scene", std::to_string(level.buildIndex), "--bot", "aim", "--until-outcome", "--seconds",
         std::to_string(static_cast<int>(LevelTimeLimit)), "--prefs", prefs.string(), "--trace", "-"},
        folder);
    EXPECT_EQ(run.status, 0) << run.err;
    testing_support::ExpectOnlyTheOutcomeLine(run.err);
    return run.out;
}

platform::Json ReadGoldens() {
    platform::LoadErrors errors;
    if (const auto goldens = platform::ReadJsonFile(GoldenFile, GoldenFile.string(), errors);
        goldens && goldens->is_object()) {
        return *goldens;
    }
    return platform::Json::object();
}

void StoreGolden(const std::string& scene, const std::string& hash) {
    platform::Json goldens = ReadGoldens();
    goldens[scene] = hash;
    std::ofstream(GoldenFile, std::ios::trunc) << goldens.dump(2) << '\n';
}

class DeterminismTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DeterminismTest, TheBotPlaysTheLevelAlikeInEveryRunAndAsItsGoldenHashSays) {
    const LevelCase& level = GetParam();
    testing_support::TemporaryFolder folder;
    const std::string first = TraceInThisProcess(level, folder);
    const std::string second = TraceInThisProcess(level, folder);
    const std::string child = TraceInAChildProcess(level, folder);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first.find("\"outcome\""), std::string::npos) << "the level ended without an outcome";
    const std::string hash = HashOf(first);
    EXPECT_EQ(HashOf(second), hash) << "a second run in the same process played differently";
    ASSERT_EQ(HashOf(child), hash) << "a run in a child process played differently";

    const char* update = std::getenv(UpdateVariable);
    if (update != nullptr && std::string(update) == "1") {
        StoreGolden(level.scene, hash);
        return;
    }
    const platform::Json goldens = ReadGoldens();
    if (!goldens.contains(level.scene)) {
        GTEST_SKIP() << "no golden hash for " << level.scene << " in " << GoldenFile.string()
                     << ": run scripts/update-golden.sh to add it (measured " << hash << ")";
    }
    EXPECT_EQ(hash, goldens[level.scene].get<std::string>())
        << level.scene << " plays differently from its golden; when that is meant, run "
        << "scripts/update-golden.sh and commit " << GoldenFile.filename().string();
}

INSTANTIATE_TEST_SUITE_P(Levels, DeterminismTest, ::testing::ValuesIn(LevelsOfTheBuild()),
                         testing_support::CaseName());

}  // namespace
