/*
 * Plays shipped levels with a bot by running the program, then judges the game from its JSON
 * trace. PlayLevel saves the level as progress, starts at scene 0 and returns the parsed records;
 * the tests pick out taps, events and the closing record from them. Who is an enemy or a hostage
 * is read from the scene file, independently of the run. Several tests compare two runs, which
 * works because the same options replay the same game frame by frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"

namespace {

using platform::Json;
using testing_support::GroupMember;
using testing_support::ProgramOutcome;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

// A shipped level as a player meets it: the manager scene with the level as saved progress, played
// by a bot (and, when given, an input script) until the level is won or lost.
struct BotGame {
    // Kept whole because some tests also read the outcome line that the run prints to standard
    // error.
    ProgramOutcome program;
    // In the order they were traced; End() relies on the closing record being the last.
    std::vector<Json> records;

    // Returns copies in trace order, so the front of the "bot" records is the bot's first tap.
    std::vector<Json> Of(const std::string& kind) const {
        std::vector<Json> found;
        for (const Json& record : records) {
            if (record["kind"] == kind) {
                found.push_back(record);
            }
        }
        return found;
    }
    // Calling back() on an empty vector is undefined, so a run that traced nothing yields an empty
    // object.
    Json End() const { return records.empty() ? Json::object() : records.back(); }
};

// Scene 0 is loaded first and goes on to the level saved in the preferences. The run stops at the
// outcome, or after 120 seconds if none comes. The trace goes to standard output, which is why
// program.out can be parsed as JSON lines.
BotGame PlayLevel(int level, const std::string& bot, const std::string& script = "",
                  const std::vector<std::string>& tuning = {}) {
    TemporaryFolder folder;
    const auto prefs = folder.Write("prefs.json", Json{{"CurrentLevel", level}}.dump());
    std::vector<std::string> args = {
        "run", "--scene",         "0",       "--prefs", prefs.string(),  "--bot",        bot, "--seconds",
        "120", "--until-outcome", "--trace", "-",       "--trace-kinds", "bot,event,end"};
    // An empty script leaves the --input option out altogether, so the bot's taps are the sole
    // input.
    if (!script.empty()) {
        args.insert(args.end(), {"--input", folder.Write("taps.json", script).string()});
    }
    args.insert(args.end(), tuning.begin(), tuning.end());
    BotGame game;
    game.program = RunProgram(args, folder);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns a BotGame. A failed run is therefore still parsed and returned.
    EXPECT_EQ(game.program.status, 0) << game.program.err;
    game.records = testing_support::JsonLines(game.program.out);
    return game;
}

// Flattens the groups into one set of object paths, taking the hostages or, with `hostages` false,
// the enemies. These are the same paths that the trace gives as a shot's target.
std::set<std::string> Names(const std::vector<std::vector<GroupMember>>& groups, bool hostages) {
    std::set<std::string> names;
    for (const auto& group : groups) {
        for (const GroupMember& member : group) {
            if (member.hostage == hostages) {
                names.insert(member.path);
            }
        }
    }
    return names;
}

// A shipped level by two names: `level` is what goes into the saved progress, and `file` is the
// scene it must lead to. If they did not belong together, the expected enemies would come from
// another level.
struct LevelCase {
    const char* name;
    int level;
    const char* file;
};

class BotOnShippedLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(BotOnShippedLevel, TheAimingBotWinsKillingEveryEnemyAndAimsAtNoHostage) {
    // The expected enemies come from the authored scene, so a bot that overlooked one could not
    // hide it by leaving it out of the trace.
    const auto groups = testing_support::GroupsOf(testing_support::ReadShippedScene(GetParam().file));
    const BotGame game = PlayLevel(GetParam().level, "aim");
    const Json end = game.End();
    ASSERT_EQ(end["kind"], "end");
    EXPECT_EQ(end["outcome"], "victory");
    EXPECT_GE(end["kills"].get<int>(), testing_support::EnemyCount(groups));
    // A lower bound, since a shot that misses adds to the shots but not to the kills.
    EXPECT_GE(end["shots"].get<int>(), testing_support::EnemyCount(groups));
    // No phase ran out of time, so the win did not depend on surviving return fire.
    EXPECT_EQ(end["timeouts"], 0);
    EXPECT_GT(end["levelSeconds"].get<double>(), 0.0);
    EXPECT_THAT(game.program.err, ::testing::HasSubstr("outcome: victory, "));

    const std::set<std::string> enemies = Names(groups, false);
    const std::vector<Json> taps = game.Of("bot");
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps.front()["what"], "start");
    // Starts at 1 because the first tap opens the level and has no target to check.
    for (std::size_t tap = 1; tap < taps.size(); ++tap) {
        EXPECT_EQ(taps[tap]["what"], "shot");
        // Membership in the enemy set rules out hostages too, as Names left them out of it.
        EXPECT_EQ(enemies.count(taps[tap]["target"].get<std::string>()), 1u) << taps[tap].dump();
        // Without --bot-error the tapped point must equal the mark exactly, so the comparison has
        // no tolerance.
        EXPECT_EQ(taps[tap]["point"], taps[tap]["markPoint"]) << "no aim error was asked for";
    }
}

TEST_P(BotOnShippedLevel, ThePassiveBotOnlyStartsTheRunAndFallsToTheReturnFire) {
    const BotGame game = PlayLevel(GetParam().level, "passive");
    const Json end = game.End();
    EXPECT_EQ(end["outcome"], "defeat-hero");
    EXPECT_EQ(end["kills"], 0);
    EXPECT_EQ(end["shots"], 0);
    EXPECT_EQ(end["timeouts"], 1) << "the first phase runs out of time, and its return fire kills the hero";
    const std::vector<Json> taps = game.Of("bot");
    // One tap in the whole game: after opening the level the passive bot does nothing more.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0]["what"], "start");
    // The centre of the default 1080x1920 screen.
    EXPECT_EQ(taps[0]["point"], Json::array({540, 960}));
}

// From the seventh level on, the saved level is looked up from the scene's file name instead of
// being written as a number, so these cases follow the file if its place in the build list
// changes.
INSTANTIATE_TEST_SUITE_P(Levels, BotOnShippedLevel,
                         ::testing::Values(LevelCase{"Level1", 1, "Level01.json"},
                                           LevelCase{"Level2", 2, "Level02.json"},
                                           LevelCase{"Level3", 3, "Level03.json"},
                                           LevelCase{"Level4", 4, "Level04.json"},
                                           LevelCase{"Level5", 5, "Level05.json"},
                                           LevelCase{"Level6", 6, "Level06.json"},
                                           LevelCase{"Level7", testing_support::ShippedBuildIndex("Level07.json"), "Level07.json"},
                                           LevelCase{"Level8", testing_support::ShippedBuildIndex("Level08.json"), "Level08.json"},
                                           LevelCase{"Level9", testing_support::ShippedBuildIndex("Level09.json"), "Level09.json"},
                                           LevelCase{"Level10", testing_support::ShippedBuildIndex("Level10.json"), "Level10.json"}),
                         testing_support::CaseName{});

// A bot that lets a phase run out, doing nothing (passive) or too slow to clear it (aim), loses the
// level to that phase's return fire: the enemy's one bullet kills the hero, whatever the bot's seed,
// reaction time or aim error.
struct TimeoutCase {
    // Reaction, seed and error are text because they go onto the command line unchanged.
    const char* name;
    int level;
    const char* bot;
    const char* reaction;  // real seconds
    const char* seed;
    const char* error;  // pixels
};

class FirstTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(FirstTimeout, TheReturnFireKillsTheHero) {
    const TimeoutCase& c = GetParam();
    // The empty script just fills its place so that the tuning options can follow. They come last
    // on the command line.
    const BotGame game =
        PlayLevel(c.level, c.bot, "", {"--bot-reaction", c.reaction, "--bot-seed", c.seed, "--bot-error", c.error});
    const Json end = game.End();
    EXPECT_EQ(end["outcome"], "defeat-hero");
    EXPECT_EQ(end["timeouts"], 1);
    // Collecting each defeat's delay lets one comparison check both that there was a single defeat
    // and which one it was. The number 4 is exact in a float, so equality is enough.
    std::vector<float> defeats;
    for (const Json& event : game.Of("event")) {
        if (event["name"] == "OnDefeat") {
            defeats.push_back(event["delay"].get<float>());
        }
    }
    EXPECT_EQ(defeats, std::vector<float>{4.0f}) << "one defeat, the hero's own";
}

// The passive cases vary reaction and seed to show that neither matters when the bot never shoots.
// The aiming cases react in 1.5 or 2 seconds, too slowly to clear the first phase, two of them
// with shots straying by up to 40 pixels.
INSTANTIATE_TEST_SUITE_P(
    Bots, FirstTimeout,
    ::testing::Values(TimeoutCase{"Level1Passive", 1, "passive", "0.25", "3", "0"},
                      TimeoutCase{"Level2Passive", 2, "passive", "1", "5", "0"},
                      TimeoutCase{"Level3Passive", 3, "passive", "2", "9", "0"},
                      TimeoutCase{"Level1SlowAim", 1, "aim", "1.5", "1", "0"},
                      TimeoutCase{"Level2SlowAim", 2, "aim", "2", "2", "0"},
                      TimeoutCase{"Level3SlowAim", 3, "aim", "1.5", "3", "0"},
                      TimeoutCase{"Level2SlowAimOffTarget", 2, "aim", "1.5", "6", "40"},
                      TimeoutCase{"Level3SlowAimOffTarget", 3, "aim", "2", "4", "40"}),
    testing_support::CaseName{});

// Level 3 holds a hostage. The bot's own game shows when it shoots at the hostage's group; a script
// tap at the hostage's head in that frame comes first in the pointer queue and takes the shot.
TEST(BotOutcome, AHostageShotLosesTheLevelAsADefeatByHostage) {
    // Finds the hostage and the enemies who share its group. Shots at those companions tell when
    // the hostage's group is being fought.
    const auto groups = testing_support::GroupsOf(testing_support::ReadShippedScene("Level03.json"));
    std::string hostage;
    std::set<std::string> companions;
    for (const auto& group : groups) {
        for (const GroupMember& member : group) {
            if (member.hostage) {
                hostage = member.path;
                companions = Names({group}, false);
            }
        }
    }
    ASSERT_FALSE(hostage.empty());
    // A first game without a script finds the frame to strike in. The second game is the same up
    // to that frame, so the hostage is on the screen at the same moment.
    const BotGame clean = PlayLevel(3, "aim");
    // Stays at -1 if the bot never shoots at a companion, which the assertion after the loop turns
    // into a clear failure.
    std::int64_t frame = -1;
    for (const Json& tap : clean.Of("bot")) {
        if (tap["what"] == "shot" && companions.count(tap["target"].get<std::string>()) == 1) {
            frame = tap["frame"].get<std::int64_t>();
            // The first such shot is enough, and the earliest frame leaves the least of the game
            // to depend on.
            break;
        }
    }
    ASSERT_GT(frame, 0) << "the bot shot at the hostage's group";

    // A script of one entry: in the given frame, tap where the main camera sees the hostage's
    // head. Json::array keeps the outer level a list although it has a single element.
    const Json script = Json::array(
        {{{"frame", frame},
          {"tap",
           {{"object", hostage + testing_support::HeadTarget}, {"camera", testing_support::MainCamera}}}}});
    const BotGame game = PlayLevel(3, "aim", script.dump());
    EXPECT_EQ(game.End()["outcome"], "defeat-hostage");
    std::vector<std::string> order;
    for (const Json& event : game.Of("event")) {
        if (event["name"] == "OnHostageDie" || event["name"] == "OnDefeat") {
            order.push_back(event["name"]);
        }
    }
    // The exact sequence also shows that the hostage's death causes one defeat, and that it is
    // reported after the death.
    EXPECT_THAT(order, ::testing::ElementsAre("OnHostageDie", "OnDefeat"));
    EXPECT_THAT(game.program.err, ::testing::HasSubstr("outcome: defeat-hostage, "));
}

// Up to the first shot both games are alike, so the weapon is ready in the same frame in both: the
// slower bot's first shot comes later by the difference of the reaction times, in real seconds.
TEST(BotOutcome, TheFirstShotWaitsTheReactionTimeAfterTheWeaponIsReady) {
    // Holds the first shot of each game, in the order of the reaction times below.
    std::vector<double> firstShots;
    for (const char* reaction : {"0.25", "1.25"}) {
        const BotGame game = PlayLevel(1, "aim", "", {"--bot-reaction", reaction});
        for (const Json& tap : game.Of("bot")) {
            if (tap["what"] == "shot") {
                // The reaction time counts real seconds, so the record's `real` time is compared
                // and not its game `time`.
                firstShots.push_back(tap["real"].get<double>());
                // Later shots depend on how the fight went, which differs between the two games.
                break;
            }
        }
    }
    ASSERT_EQ(firstShots.size(), 2u);
    // 1.25 - 0.25 = 1 second, which is 60 whole frames at the default step of 1/60, so rounding to
    // frames adds no error and the tolerance can be far below one frame.
    EXPECT_NEAR(firstShots[1] - firstShots[0], 1.0, 1e-6);
}

// In the window the bot taps the window's own screen, yet it shoots in the same frames at the same
// enemies as in a headless run: a watchable demo of the same game.
TEST(BotOutcome, InTheWindowTheBotShootsAsInAHeadlessRun) {
    const BotGame headless = PlayLevel(1, "aim");
    TemporaryFolder folder;
    const auto prefs = folder.Write("prefs.json", Json{{"CurrentLevel", 1}}.dump());
    const auto trace = folder.Path() / "trace.jsonl";
    // SDL's offscreen driver lets the window open without a display. The screenshot at 10.5
    // seconds ends the demo, so its trace covers the beginning of the level rather than the whole
    // game.
    const ProgramOutcome outcome =
        RunProgram({"play", "--scene", "0", "--prefs", prefs.string(), "--bot", "aim", "--screenshot",
                    (folder.Path() / "demo.png").string(), "--at", "10.5", "--trace", trace.string(),
                    "--trace-kinds", "bot"},
                   folder, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<Json> windowed = testing_support::JsonLines(testing_support::ReadFile(trace));
    ASSERT_GE(windowed.size(), 2u) << "the opening tap and at least one shot";
    const std::vector<Json> taps = headless.Of("bot");
    // The headless game runs on to the outcome, so the windowed taps are compared with the first
    // ones of the longer list.
    ASSERT_GE(taps.size(), windowed.size());
    for (std::size_t tap = 0; tap < windowed.size(); ++tap) {
        EXPECT_EQ(windowed[tap]["frame"], taps[tap]["frame"]);
        // The opening tap has no target, so both sides fall back to an empty text instead of
        // requiring the key.
        EXPECT_EQ(windowed[tap].value("target", ""), taps[tap].value("target", ""));
    }
    // Points are not compared between the runs because the screens differ in size: the same
    // opening tap is at (540, 960) headless and at (270, 480) here.
    EXPECT_EQ(windowed[0]["point"], Json::array({270, 480})) << "the middle of the 540x960 window";
}

// With the trace limited to the `end` kind, standard output holds one record. Three seconds at 60
// frames each give the 180 frames, and the bot has not yet fired by then.
TEST(BotOutcome, ARunThatEndsBeforeTheLevelIsDecidedHasNoOutcome) {
    TemporaryFolder folder;
    const ProgramOutcome outcome =
        RunProgram({"run", "--prefs", (folder.Path() / "prefs.json").string(), "--bot", "aim", "--seconds",
                    "3", "--trace", "-", "--trace-kinds", "end"},
                   folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<Json> records = testing_support::JsonLines(outcome.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["frames"], 180);
    EXPECT_EQ(records[0]["outcome"], "none");
    EXPECT_EQ(records[0]["shots"], 0);
}

// An aim error strays each tap off its mark by at most the error, the same way for the same seed.
TEST(BotOutcome, TheAimErrorStraysTapsWithinItsRadiusAlikeForOneSeed) {
    // Two games with the same seed, each with its own folder and preference file, so the second
    // cannot start from progress that the first saved.
    std::vector<std::vector<Json>> shots(2);
    for (std::vector<Json>& each : shots) {
        TemporaryFolder folder;
        const auto prefs = folder.Write("prefs.json", Json{{"CurrentLevel", 1}}.dump());
        const ProgramOutcome outcome =
            RunProgram({"run", "--prefs", prefs.string(), "--scene", "0", "--bot", "aim", "--bot-error", "30",
                        "--bot-seed", "7", "--seconds", "120", "--until-outcome", "--trace", "-",
                        "--trace-kinds", "bot"},
                       folder);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        for (const Json& tap : testing_support::JsonLines(outcome.out)) {
            if (tap["what"] == "shot") {
                each.push_back(tap);
            }
        }
    }
    // Two empty lists would be equal, so there must be shots before the comparison means anything.
    ASSERT_FALSE(shots[0].empty());
    // Whole records are compared, so the frame, the target and the strayed point must all repeat.
    EXPECT_EQ(shots[0], shots[1]);
    bool strayed = false;
    for (const Json& tap : shots[0]) {
        const double dx = tap["point"][0].get<double>() - tap["markPoint"][0].get<double>();
        const double dy = tap["point"][1].get<double>() - tap["markPoint"][1].get<double>();
        // Compares squared distances, 30 x 30 = 900, which needs no square root. The small extra
        // allows for rounding in the traced coordinates.
        EXPECT_LE(dx * dx + dy * dy, 30.0 * 30.0 + 1e-3) << tap.dump();
        // At least one shot must land more than a pixel off its mark; otherwise a bot that ignored
        // the error option would pass the checks above.
        strayed = strayed || dx * dx + dy * dy > 1.0;
    }
    EXPECT_TRUE(strayed);
}

// A refused set of bot options, added after `run --frames 1`. The message is the error line
// without its prefix and line end.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class BotArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(BotArguments, OfRunAreRefusedOnOneLineWithStatusTwo) {
    TemporaryFolder folder;
    // One frame keeps the run short should a case be accepted by mistake.
    std::vector<std::string> args = {"run", "--frames", "1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const ProgramOutcome outcome = RunProgram(args, folder);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "stillshot: " + GetParam().message + "\n");
}

// The huge seed is a proper whole number but far above 2147483647, the largest signed 32-bit
// value. The last case is the one without --bot: tuning alone is refused rather than silently
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BotArguments,
    ::testing::Values(ArgumentCase{"UnknownBot",
                                   {"--bot", "sniper"},
                                   "--bot expects a bot kind, aim or passive, got 'sniper'"},
                      ArgumentCase{"NegativeReaction",
                                   {"--bot", "aim", "--bot-reaction", "-1"},
                                   "--bot-reaction cannot be negative"},
                      ArgumentCase{"NegativeError",
                                   {"--bot", "aim", "--bot-error", "-3"},
                                   "--bot-error expects pixels from 0 to 10000, got '-3'"},
                      ArgumentCase{"HugeSeed",
                                   {"--bot", "aim", "--bot-seed", "99999999999"},
                                   "--bot-seed expects a whole number that fits 32 bits, got '99999999999'"},
                      ArgumentCase{"TuningWithoutBot",
                                   {"--bot-error", "5"},
                                   "--bot-error tunes a bot: give --bot aim or --bot passive too"}),
    testing_support::CaseName{});

}  // namespace
