/*
 * Plays a saved level in the real program and judges the tutorial by the order of frames in its
 * trace. PlaySaved works out the taps from the level file, writes them and the saved level into a
 * temporary folder, runs the program and parses its standard output. The test then places the
 * hint's triggers, the deaths and the phase starts on the same frame count. Level one must show
 * the hint in its first phase only, and level two not at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"

// The tutorial as a player meets it: the game started from the manager scene with a saved level,
// every enemy shot down phase after phase, read back from the program's trace.
namespace {

using platform::Json;
using testing_support::Trace;

const std::string Element = "Combat Tutorial/Tutorial Element";

struct SavedLevelCase {
    std::string name;
    int savedLevel;  // also the build index the manager loads for it
    // Must be the scene that savedLevel loads, since the taps and the expected kills are both
    // worked out from its groups.
    std::string levelFile;
    bool shown;
};

class CombatTutorialScenarioTest : public ::testing::TestWithParam<SavedLevelCase> {
protected:
    // Runs the game from the manager scene with `savedLevel` stored, the level's clearing taps in.
    static Trace PlaySaved(const SavedLevelCase& c) {
        // The input is a script fixed before the run, so the taps are planned from the level file
        // and not from what happens in play.
        const std::vector<testing_support::Tap> taps = testing_support::ClearingTaps(
            c.savedLevel, testing_support::GroupsOf(testing_support::ReadShippedScene(c.levelFile)));
        // Stays in scope until the function returns, because the arguments name files inside it.
        testing_support::TemporaryFolder folder;
        folder.Write("prefs.json", R"({"CurrentLevel": )" + std::to_string(c.savedLevel) + "}");
        // Scene 0 is the manager, which goes on to the saved level. The kinds must include those
        // the test reads: with "anim" or "active" left out, the empty lists expected for level two
        // would prove nothing.
        const std::vector<std::string> args = {
            "run",
            "--scene",
            "0",
            "--seconds",
            std::to_string(testing_support::LevelSeconds),
            "--input",
            folder.Write("taps.json", testing_support::InputScript(taps)).string(),
            "--prefs",
            (folder.Path() / "prefs.json").string(),
            "--trace-kinds",
            "scene,event,anim,active,routine,death",
            "--trace",
            "-"};
        const testing_support::ProgramOutcome outcome = testing_support::RunProgram(args, folder);
        // Not fatal, as GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return {testing_support::JsonLines(outcome.out)};
    }

    // Frames at which the object was switched to `value`, in trace order; empty if that never
    // happened.
    static std::vector<std::int64_t> FramesOfActive(const Trace& trace, const std::string& object,
                                                    bool value) {
        std::vector<std::int64_t> frames;
        for (const Json& record : trace.Of("active")) {
            if (record["object"] == object && record["value"] == value) {
                frames.push_back(Trace::Frame(record));
            }
        }
        return frames;
    }
};

TEST_P(CombatTutorialScenarioTest, OnlyLevelOnesFirstPhaseShowsTheHint) {
    const SavedLevelCase& c = GetParam();
    const Trace trace = PlaySaved(c);
    const std::vector<Json> scenes = trace.Of("scene");
    // The manager scene comes first and the level second, which is why index 1 is checked below.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], c.savedLevel);
    const std::vector<Json> phases = trace.CombatStarts();
    // Fatal on failure, because phases[0] and phases[1] are read further down.
    ASSERT_EQ(phases.size(), 3u) << "every group fought its phase";
    ASSERT_EQ(trace.Events("OnVictory").size(), 1u) << "the taps cleared the level";

    const std::vector<std::int64_t> appear = testing_support::FramesOf(trace.Anims(Element, "Appear"));
    const std::vector<std::int64_t> disappear = testing_support::FramesOf(trace.Anims(Element, "Disappear"));
    const std::vector<std::int64_t> hint = FramesOfActive(trace, Element + "/Hint", true);
    if (!c.shown) {
        EXPECT_TRUE(appear.empty());
        EXPECT_TRUE(disappear.empty());
        EXPECT_TRUE(hint.empty());
        return;
    }
    const std::int64_t firstPhase = Trace::Frame(phases[0]);
    // Comparing whole lists checks the count and the moment together: one Appear, on the very
    // frame the phase starts.
    EXPECT_EQ(appear, std::vector<std::int64_t>{firstPhase});
    EXPECT_EQ(hint, std::vector<std::int64_t>{firstPhase});
    ASSERT_EQ(disappear.size(), 1u);
    EXPECT_GT(disappear[0], firstPhase);
    std::size_t killedUnderTheHint = 0;
    for (const Json& death : trace.Of("death")) {
        // The window leaves out its first frame and includes its last, since the final kill can
        // fall on the frame that hides the hint. With a start at 100 and a hide at 160, a death at
        // 160 counts and one at 100 does not.
        killedUnderTheHint += Trace::Frame(death) > firstPhase && Trace::Frame(death) <= disappear[0] ? 1 : 0;
    }
    const std::vector<std::vector<testing_support::GroupMember>> groups =
        testing_support::GroupsOf(testing_support::ReadShippedScene(c.levelFile));
    ASSERT_FALSE(groups.empty());
    std::size_t firstGroupEnemies = 0;
    for (const testing_support::GroupMember& member : groups.front()) {
        // Hostages are not among the expected kills, so a group of three with one hostage adds 2.
        firstGroupEnemies += member.hostage ? 0 : 1;
    }
    EXPECT_EQ(killedUnderTheHint, firstGroupEnemies) << "the taps reach the tap surface through the hint's canvas";
    EXPECT_LT(disappear[0], Trace::Frame(phases[1])) << "hidden when the first phase ends";
    const std::vector<std::int64_t> gone = FramesOfActive(trace, Element, false);
    ASSERT_EQ(gone.size(), 1u) << "the element switches itself off once it has faded";
    EXPECT_GT(gone[0], disappear[0]);
    EXPECT_LT(gone[0], Trace::Frame(phases[1]));
}

INSTANTIATE_TEST_SUITE_P(Saves, CombatTutorialScenarioTest,
                         ::testing::Values(SavedLevelCase{"LevelOne", 1, "Level01.json", true},
                                           SavedLevelCase{"LevelTwo", 2, "Level02.json", false}),
                         testing_support::CaseName());

}  // namespace
