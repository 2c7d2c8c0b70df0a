// A bot told to continue after each outcome goes on through the end-of-level menus: NEXT after a
// victory, RETRY after a defeat, and taps to start the level that loads; one that is not told so
// stays on the finished level.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "support/CaseName.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::Json;

struct ContinueCase {
    std::string name;
    app::BotKind kind;
    bool continueAfterOutcome;
    int secondScene;  // the build index of the second level loaded, or 0 for none
    int savedAfterTheFirst;  // the saved level once the first level has ended
};

class BotPlayerContinueTest : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(BotPlayerContinueTest, GoesOnThroughTheMenuButtonOnlyWhenAsked) {
    const ContinueCase& test = GetParam();
    testing_support::TemporaryFolder folder;
    app::RunOptions options;
    options.prefs = folder.Path() / "prefs.json";
    options.trace = (folder.Path() / "trace.jsonl").string();
    options.traceKinds = {"scene", "bot"};
    options.bot.kind = test.kind;
    options.bot.continueAfterOutcome = test.continueAfterOutcome;
    // Long enough for level 1 to end either way, its menu to come up and the next level to start.
    options.seconds = 70.0;
    app::Runner run;
    std::string error;
    ASSERT_TRUE(run.Prepare(options, app::FramePacing::Fixed, error)) << error;
    run.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run.RunHeadless(out, err), 0) << err.str();

    std::vector<int> scenes;
    int menuPressesOnTheFirst = 0;
    int startsOnTheSecond = 0;
    for (const Json& record : testing_support::JsonLines(testing_support::ReadFile(*options.trace))) {
        if (record["kind"] == "scene" && record["index"] != 0) {
            scenes.push_back(record["index"].get<int>());
        } else if (record["kind"] == "bot" && record["what"] == "menu" && scenes.size() == 1) {
            ++menuPressesOnTheFirst;
        } else if (record["kind"] == "bot" && record["what"] == "start" && scenes.size() == 2) {
            ++startsOnTheSecond;
        }
    }
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0], 1);
    const bool goesOn = test.secondScene != 0;
    if (goesOn) {
        ASSERT_GE(scenes.size(), 2u);
        EXPECT_EQ(scenes[1], test.secondScene);
        // One press took: the menu went with the level it ended.
        EXPECT_EQ(menuPressesOnTheFirst, 1);
        EXPECT_EQ(startsOnTheSecond, 1);
    } else {
        EXPECT_EQ(scenes.size(), 1u);
        EXPECT_EQ(menuPressesOnTheFirst, 0);
        EXPECT_EQ(run.GetEngine().Prefs().GetInt("CurrentLevel", 1), test.savedAfterTheFirst);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BotPlayer, BotPlayerContinueTest,
    ::testing::Values(ContinueCase{"VictoryThenNext", app::BotKind::Aim, true, 2, 2},
                      ContinueCase{"DefeatThenRetry", app::BotKind::Passive, true, 1, 1},
                      ContinueCase{"VictoryAndStay", app::BotKind::Aim, false, 0, 2},
                      ContinueCase{"DefeatAndStay", app::BotKind::Passive, false, 0, 1}),
    testing_support::CaseName());

}  // namespace
