/*
 * Each test plays the program several times: an early run shows on which frame something happens,
 * and later runs place taps and clicks relative to that frame. This works only because equal
 * inputs give equal frames, so a repeated run must keep every earlier input unchanged. Play turns
 * a LevelRun into a preference file, an input script and arguments, and returns the trace with the
 * preferences left behind; the small helpers pick records out of that trace. Moments that must
 * coincide are compared by frame number, while delays are compared in real seconds with a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/JsonFile.h"
#include "platform/io/Random.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"

// The end of a shipped level as a player meets it, through the program started in the manager
// scene with a saved level: the victory and defeat screens at their real times, their buttons, and
// the pause. Read back from the trace.
namespace {

using platform::Json;
using testing_support::GroupMember;
using testing_support::Tap;
using testing_support::Trace;

constexpr double FrameTime = 1.0 / 60.0;  // real seconds a frame of the run
// 1.5 / 60 = 0.025 s: a timed change can only show on a whole frame, so it may land up to a frame
// late, and the half frame more absorbs rounding.
constexpr double Tolerance = 1.5 * FrameTime;
// At 60 frames a second, 20 frames are a third of a second and 30 are half a second. A tap that
// comes while the pistol is not ready releases no bullet, so shorter gaps would leave enemies
// alive and the phase would run out.
constexpr std::int64_t AimDelay = 20;   // frames into a phase before the pistol is ready
constexpr std::int64_t TapsApart = 30;  // frames between taps, beyond the pistol's pace

// Must stay above State and Kills, which are built from it: globals of one file are initialised in
// the order of their definitions.
const std::string Canvas = "Level Canvas";
const std::string State = Canvas + "/Level Title/Outcome/State";
const std::string Kills = Canvas + "/Victory Menu/Kills/Count";
// Appended to a character's path, so it needs its leading slash: "Hostage A" becomes "Hostage
// A/Body/Pelvis/Spine/Chest/Head/Skull".
const std::string EnemyHead = "/Body/Pelvis/Spine/Chest/Head/Skull";

// The frame counts from the start of the run, not from a phase, and the element is its full path
// in the scene.
struct Click {
    std::int64_t frame;
    std::string element;
};

// A run started in the manager scene with `saved` as the stored level, the first tap, `taps` at
// characters' heads and `clicks` on UI elements.
struct LevelRun {
    // The tests fill this struct by position, as in {c.level, {}, {}, 30.0, {}}, so a field moved
    // or inserted changes what those lists mean.
    int saved = 1;
    std::vector<Tap> taps;
    std::vector<Click> clicks;
    double seconds = 45.0;
    std::vector<std::string> watches;
};

struct Outcome {
    Trace trace;
    Json prefs;  // the preference file after the run
};

// Clicks go behind all the taps whatever their frames, so the array is not sorted by frame here.
std::string Script(const LevelRun& run) {
    Json script = Json::parse(testing_support::InputScript(run.taps));
    for (const Click& click : run.clicks) {
        // The two pairs become one JSON object, such as {"frame": 340, "click": "Level
        // Canvas/Pause Button"}.
        script.push_back({{"frame", click.frame}, {"click", click.element}});
    }
    return script.dump();
}

// Writes the preference file and the input script into `folder`, which therefore has to outlive
// the run. The program starts in scene 0, and the stored number decides which level follows: with
// `saved` at 3 the file reads {"CurrentLevel": 3}.
std::vector<std::string> Arguments(const std::string& command, const LevelRun& run,
                                   const testing_support::TemporaryFolder& folder) {
    folder.Write("prefs.json", R"({"CurrentLevel": )" + std::to_string(run.saved) + "}");
    std::vector<std::string> args = {command,   "--scene",  "0",
                                     "--seconds", std::to_string(run.seconds),
                                     "--input", folder.Write("input.json", Script(run)).string(),
                                     "--prefs", (folder.Path() / "prefs.json").string()};
    for (const std::string& watch : run.watches) {
        args.insert(args.end(), {"--watch", watch});
    }
    return args;
}

// Makes its own folder on each call, so progress saved by one run never reaches the next and the
// same LevelRun can be played again with other clicks.
Outcome Play(const LevelRun& run) {
    testing_support::TemporaryFolder folder;
    std::vector<std::string> args = Arguments("run", run, folder);
    // A record of a kind left out of this list doesn't reach the trace, and a check that something
    // never happened would then pass for nothing. The trace goes to standard output, which is
    // parsed below.
    args.insert(args.end(), {"--trace-kinds", "scene,event,anim,text,active,prefs,routine,pause,timescale,watch",
                             "--trace", "-"});
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(args, folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    testing_support::ExpectOnlyTheOutcomeLine(outcome.err);
    // The preference file is read while `folder` still exists; its destructor runs after the
    // return value is built.
    return {{testing_support::JsonLines(outcome.out)},
            Json::parse(testing_support::ReadFile(folder.Path() / "prefs.json"))};
}

// The picture the defeat menu's emote shows at the end of the run.
std::string DefeatPicture(const LevelRun& run) {
    // Repeats the run with the `inspect` command, which prints the emote's components instead of a
    // trace. The inputs must be those of the lost run, or the picture belongs to another ending.
    testing_support::TemporaryFolder folder;
    std::vector<std::string> args = Arguments("inspect", run, folder);
    args.push_back(Canvas + "/Defeat Menu/Emote");
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(args, folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Text printed ahead of the JSON is skipped by parsing from the first brace.
    const Json printed = Json::parse(outcome.out.substr(outcome.out.find('{')));
    for (const Json& component : printed["objects"][0]["components"]) {
        // The image component is recognised by its field, so its place among the emote's
        // components doesn't matter.
        if (component["fields"].contains("_picture")) {
            return component["fields"]["_picture"].get<std::string>();
        }
    }
    ADD_FAILURE() << "the emote has no image";
    return "";
}

std::vector<Json> Matching(const Trace& trace, const std::string& kind, const std::string& object) {
    std::vector<Json> found;
    for (const Json& record : trace.Of(kind)) {
        // The whole path has to match, so a child of the object is not found. A record without an
        // object counts as having an empty name.
        if (record.value("object", "") == object) {
            found.push_back(record);
        }
    }
    return found;
}

// Records that switch the object off are passed over. An empty result means it was never switched
// on, which the victory test relies on for the defeat emote.
std::optional<Json> FirstActivation(const Trace& trace, const std::string& object) {
    for (const Json& record : Matching(trace, "active", object)) {
        if (record["value"] == true) {
            return record;
        }
    }
    return std::nullopt;
}

std::vector<Json> SceneLoads(const Trace& trace) { return trace.Of("scene"); }

// Taps at every enemy's head of each group from just after its phase begins, each group's taps
// placed from a run with those of the groups before; hostages are spared.
std::vector<Tap> ClearingTaps(int level) {
    const std::vector<std::vector<GroupMember>> groups =
        testing_support::GroupsOf(testing_support::ReadShippedScene(testing_support::ShippedBuildList().at(level)));
    std::vector<Tap> taps;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Plays the level once for each group, because clearing a group ends its phase early and
        // moves all that follows. The first run has no taps and finds phase 1, the second has the
        // first group's taps and finds phase 2, and so on.
        const std::vector<Json> starts = Play({level, taps, {}, testing_support::LevelSeconds, {}}).trace.CombatStarts();
        if (starts.size() <= g) {
            ADD_FAILURE() << "no combat phase for group " << g << " of level " << level;
            return taps;
        }
        // With a phase starting at frame 300 and three enemies, the taps fall on frames 320, 350
        // and 380. A hostage takes no place in this spacing.
        std::int64_t frame = Trace::Frame(starts[g]) + AimDelay;
        for (const GroupMember& member : groups[g]) {
            if (!member.hostage) {
                taps.push_back({frame, member.path + EnemyHead});
                frame += TapsApart;
            }
        }
    }
    return taps;
}

// The scenes of the shipped build list: the manager scene and the levels.
int BuildScenes() {
    // The count includes the manager scene: with ten levels it is 11, while the last level has
    // index 10. A build list that can't be read fails an expectation and gives 0.
    platform::LoadErrors errors;
    const std::optional<Json> build =
        platform::ReadJsonFile(std::string(STILLSHOT_SOURCE_ASSETS) + "/build.json", "build.json", errors);
    EXPECT_TRUE(build.has_value()) << errors.Format();
    return build.has_value() ? static_cast<int>(build->at("scenes").size()) : 0;
}

// The scene the level manager loads for a level number beyond the build's last scene: the shared
// generator seeded with how far the number lies beyond it picks a level scene.
int SceneForLevelBeyondTheBuild(int level) {
    const int scenes = BuildScenes();
    platform::Random random;
    // The first number beyond the build gets seed 1: with 11 scenes, level 11 gives 11 - 11 + 1.
    // The seed and the range must match those of the game, or the expected scene is another one.
    // The lower bound of 1 leaves out the manager scene.
    random.Seed(level - scenes + 1);
    return random.Range(1, scenes);
}

// `nextScene` is kept apart from `saved` + 1 because the two differ after the last level: the
// stored number goes on counting, while the scene loaded is one that exists.
struct VictoryCase {
    std::string name;
    int saved;
    int nextScene;
};

class VictoryScreen : public ::testing::TestWithParam<VictoryCase> {};

// The first run measures the victory and its screens; the second repeats the same taps and adds a
// click on Next.
TEST_P(VictoryScreen, FollowsTheVictoryOnItsTimelineAndNextLoadsTheFollowingLevel) {
    const VictoryCase& c = GetParam();
    LevelRun run{c.saved, ClearingTaps(c.saved), {}, testing_support::LevelSeconds, {}};
    const Outcome cleared = Play(run);
    const std::vector<Json> victories = cleared.trace.Events("OnVictory");
    ASSERT_EQ(victories.size(), 1u);
    const std::int64_t won = Trace::Frame(victories.front());
    const double wonAt = Trace::Real(victories.front());

    const std::vector<Json> saves = cleared.trace.Of("prefs");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(Trace::Frame(saves.front()), won) << "progress is saved at once";
    EXPECT_EQ(saves.front()["value"], c.saved + 1);
    const std::vector<Json> hides = cleared.trace.Anims("Hero/", "Hide");
    ASSERT_FALSE(hides.empty());
    EXPECT_EQ(Trace::Frame(hides.front()), won) << "the gun hides at once";
    const std::vector<Json> celebrations = cleared.trace.Anims("Hero/Showcase Body", "Celebrate");
    ASSERT_EQ(celebrations.size(), 1u);
    EXPECT_GT(Trace::Frame(celebrations.front()), won);

    // Both delays count from the victory in real seconds: the blackout at 2.4, the menu at 3.1.
    const std::vector<Json> blackouts = cleared.trace.Anims(Canvas + "/Blackout", "ScreenBlackout");
    ASSERT_EQ(blackouts.size(), 1u);
    EXPECT_NEAR(Trace::Real(blackouts.front()) - wonAt, 2.4, Tolerance);
    const std::optional<Json> menu = FirstActivation(cleared.trace, Canvas + "/Victory Menu");
    ASSERT_TRUE(menu.has_value());
    EXPECT_NEAR(Trace::Real(*menu) - wonAt, 3.1, Tolerance);
    const std::vector<Json> states = Matching(cleared.trace, "text", State);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states.front()["value"], "COMPLETED");
    EXPECT_EQ(Trace::Frame(states.front()), Trace::Frame(*menu));
    const std::vector<Json> kills = Matching(cleared.trace, "text", Kills);
    ASSERT_EQ(kills.size(), 1u);
    // The expected text comes from the deaths in the same trace, so it follows the level's number
    // of enemies. The check against "x0" keeps a run without kills from passing.
    EXPECT_EQ(kills.front()["value"], "x" + std::to_string(cleared.trace.Events("OnEnemyDie").size()));
    EXPECT_NE(kills.front()["value"], "x0");
    EXPECT_TRUE(FirstActivation(cleared.trace, Canvas + "/Defeat Menu/Emote") == std::nullopt);

    // 270 frames are 4.5 s, which is 1.4 s after the menu appears. `won` still holds in the second
    // run because nothing before the click has changed.
    run.clicks = {{won + 270, Canvas + "/Victory Menu/Next"}};
    const Outcome next = Play(run);
    const std::vector<Json> loads = SceneLoads(next.trace);
    ASSERT_EQ(loads.size(), 3u) << "the manager, the level, the next one";
    EXPECT_EQ(loads[1]["index"], c.saved);
    EXPECT_EQ(loads[2]["index"], c.nextScene);
    EXPECT_EQ(Trace::Frame(loads[2]), won + 270);
    EXPECT_EQ(next.prefs["CurrentLevel"], c.saved + 1);
}

// The second case clears the last level, index BuildScenes() - 1. That stores BuildScenes(), the
// first number without a scene of its own.
INSTANTIATE_TEST_SUITE_P(Levels, VictoryScreen,
                         ::testing::Values(VictoryCase{"LevelOne", 1, 2},
                                           VictoryCase{"LastLevelGoesOnToAGeneratedPick", BuildScenes() - 1,
                                                       SceneForLevelBeyondTheBuild(BuildScenes())}),
                         testing_support::CaseName{});

struct DefeatCase {
    std::string name;
    int level;
    bool shootHostage;
    float delay;        // real seconds the raiser gives
    double menuAfter;   // real seconds from the raise to the menu
};

class DefeatScreen : public ::testing::TestWithParam<DefeatCase> {
protected:
    // Without a hostage to shoot, no tap is needed: the first phase runs out and an enemy kills
    // the hero. Otherwise an extra run finds the phase, and the hostage is hit 20 frames into it.
    // The fallback frame 0 is used only after the expectation has already failed the test.
    static LevelRun LostRun(const DefeatCase& c) {
        LevelRun run{c.level, {}, {}, 30.0, {}};
        if (c.shootHostage) {
            const std::vector<Json> starts = Play(run).trace.CombatStarts();
            EXPECT_FALSE(starts.empty());
            run.taps = {{starts.empty() ? 0 : Trace::Frame(starts.front()) + AimDelay, "Hostage A" + EnemyHead}};
        }
        return run;
    }
};

TEST_P(DefeatScreen, ShowsFailedAndTheMenuAfterTheDelayAndRetryReplaysTheLevel) {
    const DefeatCase& c = GetParam();
    LevelRun run = LostRun(c);
    const Outcome lost = Play(run);
    const std::vector<Json> defeats = lost.trace.Events("OnDefeat");
    ASSERT_FALSE(defeats.empty());
    EXPECT_EQ(defeats.front()["delay"].get<float>(), c.delay);
    const double lostAt = Trace::Real(defeats.front());
    const std::optional<Json> emote = FirstActivation(lost.trace, Canvas + "/Defeat Menu/Emote");
    ASSERT_TRUE(emote.has_value());
    EXPECT_NEAR(Trace::Real(*emote) - lostAt, c.menuAfter, Tolerance);
    const std::vector<Json> states = Matching(lost.trace, "text", State);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front()["value"], "FAILED");
    EXPECT_EQ(Trace::Frame(states.front()), Trace::Frame(*emote));
    EXPECT_EQ(Matching(lost.trace, "text", Kills).size(), 0u);

    // Must come before `run` gets its click and shorter length below: here it still lasts 30 s and
    // ends with the defeat menu showing.
    const std::string picture = DefeatPicture(run);
    if (c.shootHostage) {
        EXPECT_EQ(picture, "pictures/EmoteHostageCry.png");
    } else {
        EXPECT_TRUE(picture == "pictures/EmoteEnemySmirk.png" || picture == "pictures/EmoteEnemyLaugh.png")
            << picture;
    }

    // Retry is clicked one second after the emote appears and the run ends two seconds after that:
    // an emote at 10 s gives a click at 11 s and an end at 13 s.
    const std::int64_t retry = Trace::Frame(*emote) + 60;
    run.clicks = {{retry, Canvas + "/Defeat Menu/Retry"}};
    run.seconds = Trace::Real(*emote) + 3.0;
    const Outcome again = Play(run);
    const std::vector<Json> loads = SceneLoads(again.trace);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[2]["index"], c.level);
    EXPECT_EQ(Trace::Frame(loads[2]), retry);
    EXPECT_TRUE(again.trace.Of("prefs").empty()) << "a defeat saves nothing";
    EXPECT_EQ(again.prefs["CurrentLevel"], c.level);
}

// In both cases the menu follows the raiser's delay by 0.7 s: 4.0 gives 4.7 and 2.0 gives 2.7.
INSTANTIATE_TEST_SUITE_P(Outcomes, DefeatScreen,
                         ::testing::Values(DefeatCase{"HeroKilledOnLevelOne", 1, false, 4.0f, 4.7},
                                           DefeatCase{"HostageKilledOnLevelThree", 3, true, 2.0f, 2.7}),
                         testing_support::CaseName{});

// A pause during level 1's first phase, just after a kill, while the ragdoll falls in slow motion.
TEST(PauseDuringAPhase, StandsTheLevelStillAndResumeLetsItGoOn) {
    const std::vector<std::vector<GroupMember>> groups =
        testing_support::GroupsOf(testing_support::ReadShippedScene("Level01.json"));
    ASSERT_FALSE(groups.empty());
    const std::string victim = groups.front().front().path;
    const std::string falling = victim + "/Body/Pelvis";
    // The two watched objects move in different ways, the hero along its route and the pelvis as
    // part of a falling ragdoll, so the pause is checked on both.
    LevelRun run{1, {}, {}, 20.0, {"Hero", falling}};
    const std::vector<Json> starts = Play(run).trace.CombatStarts();
    ASSERT_FALSE(starts.empty());
    const std::int64_t phase = Trace::Frame(starts.front());
    constexpr std::int64_t PausedFrames = 120;
    // With the phase at frame 300, the shot falls on 320, the pause on 340 and the resume on 460.
    const std::int64_t pause = phase + AimDelay + 20;
    const std::int64_t resume = pause + PausedFrames;
    run.taps = {{phase + AimDelay, victim + EnemyHead}};
    run.clicks = {{pause, Canvas + "/Pause Button"}, {resume, Canvas + "/Pause Panel/Card/Resume"}};
    const Trace trace = Play(run).trace;

    const std::vector<Json> pauses = trace.Of("pause");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(Trace::Frame(pauses[0]), pause);
    EXPECT_EQ(pauses[0]["value"], true);
    EXPECT_EQ(Trace::Frame(pauses[1]), resume);
    EXPECT_EQ(pauses[1]["value"], false);
    for (const Json& change : trace.Of("timescale")) {
        // A change on the pause's own frame is allowed, since that frame still runs; from the next
        // one up to and including the resume's there may be none.
        EXPECT_FALSE(Trace::Frame(change) > pause && Trace::Frame(change) <= resume) << change.dump();
    }
    // The frame of the click still ran; the next ones stand still until the resume's frame is over.
    for (const std::string& object : {std::string("Hero"), falling}) {
        const std::vector<Json> poses = trace.Watched(object);
        std::optional<Json> held;
        std::optional<Json> after;
        std::int64_t stillFrames = 0;
        // `held` is the pose on the frame of the click, and the frames from `pause` + 1 to
        // `resume` are compared with it exactly. `after` is taken half a second past the resume,
        // when the object must have moved.
        for (const Json& pose : poses) {
            const std::int64_t frame = Trace::Frame(pose);
            if (frame == pause) {
                held = pose;
            } else if (held && frame > pause && frame <= resume) {
                EXPECT_EQ(pose["position"], (*held)["position"]) << object << " frame " << frame;
                EXPECT_EQ(pose["time"], (*held)["time"]) << "no scaled time passes, frame " << frame;
                ++stillFrames;
            } else if (frame == resume + 30) {
                after = pose;
            }
        }
        ASSERT_TRUE(held.has_value() && after.has_value()) << object;
        // Without this count the comparisons above would also pass if the trace held no poses for
        // the paused frames.
        EXPECT_EQ(stillFrames, PausedFrames) << object;
        EXPECT_NE((*after)["position"], (*held)["position"]) << object << " goes on after the resume";
    }
    EXPECT_EQ(trace.Events("OnEnemyDie").size(), 1u);
}

}  // namespace
