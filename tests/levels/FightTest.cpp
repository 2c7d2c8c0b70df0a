/*
 * Plays levels from start to end and judges them by their trace: phase starts, changes of time
 * scale and physics step, deaths, shots and poses. Two suites play one long run in SetUpTestSuite
 * and share its trace through static members that their tests only read. The others call
 * FirstPhase to learn when combat begins, then play again with taps placed relative to that frame.
 * The physics step marks the boundaries: 0.0005 means slow motion has begun, 0.005 that a phase
 * has ended. Phase lengths are measured in real time, movement also in scaled time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"

// The shipped levels played as a whole game, as a player meets them: the first tap, then taps at
// the characters' heads, read back from the program's trace.
namespace {

using platform::Json;
using platform::Vec3;
using testing_support::GroupMember;
using testing_support::LevelSeconds;
using testing_support::Tap;
using testing_support::Trace;

// A watch names an object, then a component and its field, but its records are looked up by the
// object alone: this one is read with Watched("Hero/Player").
const std::string KillCount = "Hero/Player:Player.KillCount";
const std::string Vignette = "Hero/Vignette:PostProcessVolume.vignetteStrength";

constexpr double FrameTime = 1.0 / 60.0;  // the run's fixed real frame time, seconds
// In slow motion a frame covers 0.2 / 60, about 0.0033 scaled seconds. That is less than one step
// of 0.005 but between six and seven steps of 0.0005, so with the short step physics advances in
// every slowed frame.
constexpr float SlowedScale = 0.2f;
constexpr float SlowedStep = 0.0005f;   // scaled seconds a physics step in slow motion
constexpr float RevertedStep = 0.005f;  // scaled seconds a physics step once a phase has ended
constexpr double CombatDuration = 5.0;  // real seconds
constexpr double RevertDuration = 1.0;  // real seconds
constexpr double FreezeDuration = 2.5;  // real seconds
constexpr float FrozenScale = 0.1f;

// Takes the strength from the shipped hero template, so the limits in the vignette test follow the
// data when it is retuned. The value is expected on the first component of the child named
// "Vignette".
float VignetteIntensity() {
    platform::LoadErrors errors;
    const std::string file = std::string(STILLSHOT_SOURCE_ASSETS) + "/templates/Hero.json";
    const std::optional<Json> hero = platform::ReadJsonFile(file, "templates/Hero.json", errors);
    EXPECT_TRUE(hero.has_value()) << errors.Format();
    const Json heroTemplate = hero.value_or(Json::object());
    for (const Json& child : heroTemplate["root"]["children"]) {
        if (child.value("name", "") == "Vignette") {
            return child["components"][0]["_vignetteIntensity"].get<float>();
        }
    }
    ADD_FAILURE() << "the hero has no vignette";
    return 0.0f;
}

Vec3 PositionOf(const Json& watch) {
    return {watch["position"][0].get<float>(), watch["position"][1].get<float>(),
            watch["position"][2].get<float>()};
}

// Level 1 played to its end by a player who shoots every enemy in its phase.
class LevelOneCleared : public ::testing::Test {
protected:
    // The order matters: the taps are placed from the groups, and the run needs the taps. It
    // happens once for the suite, so a test that changed these members would affect those after
    // it.
    static void SetUpTestSuite() {
        groups = testing_support::GroupsOf(testing_support::ReadShippedScene("Level01.json"));
        taps = testing_support::ClearingTaps(1, groups);
        trace = testing_support::RunLevel(1, taps, LevelSeconds, {"Hero", KillCount, Vignette});
    }
    static void TearDownTestSuite() { trace = {}; }

    static std::vector<std::vector<GroupMember>> groups;
    static std::vector<Tap> taps;
    static Trace trace;

    // The frame of each group's last death.
    static std::vector<std::int64_t> LastDeaths() {
        // The result runs parallel to `groups`, so index g means the same group in both. A group
        // without a death gets -1, which is no frame of the trace.
        std::vector<std::int64_t> frames;
        for (const std::vector<GroupMember>& group : groups) {
            std::int64_t last = -1;
            for (const Json& death : trace.Of("death")) {
                for (const GroupMember& member : group) {
                    if (death["object"] == member.path) {
                        last = std::max(last, Trace::Frame(death));
                    }
                }
            }
            frames.push_back(last);
        }
        return frames;
    }
};

std::vector<std::vector<GroupMember>> LevelOneCleared::groups;
std::vector<Tap> LevelOneCleared::taps;
Trace LevelOneCleared::trace;

TEST_F(LevelOneCleared, EachGroupFightsOnePhaseInSlowMotionWithTheShortPhysicsStep) {
    ASSERT_GE(groups.size(), 3u);
    const std::vector<Json> starts = trace.CombatStarts();
    ASSERT_EQ(starts.size(), groups.size());
    for (const Json& start : starts) {
        // Searches from the frame before the start, so that a change on the start frame itself is
        // found.
        const std::optional<Json> slowed = trace.StepChangeAfter(Trace::Frame(start) - 1, SlowedStep);
        ASSERT_TRUE(slowed.has_value());
        EXPECT_EQ(Trace::Frame(*slowed), Trace::Frame(start)) << "time slows as the phase starts";
        EXPECT_EQ((*slowed)["scale"].get<float>(), SlowedScale);
    }
}

TEST_F(LevelOneCleared, EveryEnemyShotDiesOnceAndCountsAsTheHerosKill) {
    std::set<std::string> dead;
    for (const Json& death : trace.Of("death")) {
        // insert reports false for a path already in the set, which is how a second death of the
        // same enemy shows.
        EXPECT_TRUE(dead.insert(death["object"].get<std::string>()).second) << death["object"] << " died twice";
    }
    // Takes every member without looking at its hostage flag, so this comparison suits only a
    // level whose groups hold no hostage.
    std::set<std::string> enemies;
    for (const std::vector<GroupMember>& group : groups) {
        for (const GroupMember& member : group) {
            enemies.insert(member.path);
        }
    }
    EXPECT_EQ(dead, enemies);
    EXPECT_EQ(trace.Events("OnEnemyDie").size(), enemies.size());
    // Compares the frames of both lists in order, so each death must raise its event on the frame
    // it happens, not a frame later.
    EXPECT_EQ(testing_support::FramesOf(trace.Events("OnEnemyDie")), testing_support::FramesOf(trace.Of("death")));
    const std::vector<Json> kills = trace.Watched("Hero/Player");
    ASSERT_FALSE(kills.empty());
    EXPECT_EQ(kills.back()["value"].get<int>(), testing_support::EnemyCount(groups));
}

TEST_F(LevelOneCleared, APhaseEndsWithItsLastDeathAndTimeClimbsBackToOneOverASecond) {
    const std::vector<Json> starts = trace.CombatStarts();
    const std::vector<std::int64_t> lastDeaths = LastDeaths();
    ASSERT_EQ(starts.size(), lastDeaths.size());
    for (std::size_t g = 0; g < starts.size(); ++g) {
        // The first step of 0.005 after the phase's start marks the end of that phase; searching
        // from each start keeps one group's end from being taken for another's.
        const std::optional<Json> revert = trace.StepChangeAfter(Trace::Frame(starts[g]), RevertedStep);
        ASSERT_TRUE(revert.has_value()) << "group " << g;
        // Bullets kill in a physics step, before the frame's routines: the phase sees no enemy left
        // in that same frame.
        EXPECT_EQ(Trace::Frame(*revert), lastDeaths[g]) << "group " << g;
        // The step changes at once but the scale climbs, so the second is measured in real time
        // from the step change to the first record at full scale.
        const std::optional<Json> normal = trace.ScaleReached(Trace::Frame(*revert), 1.0f);
        ASSERT_TRUE(normal.has_value()) << "group " << g;
        EXPECT_NEAR(Trace::Real(*normal) - Trace::Real(*revert), RevertDuration, 1.5 * FrameTime)
            << "group " << g;
    }
}

TEST_F(LevelOneCleared, TheVignetteRisesThroughEachPhaseAndFadesOutAfter) {
    const float intensity = VignetteIntensity();
    ASSERT_GT(intensity, 0.0f);
    const std::vector<Json> vignette = trace.Watched("Hero/Vignette");
    const std::vector<Json> starts = trace.CombatStarts();
    const std::vector<std::int64_t> lastDeaths = LastDeaths();
    // Splits the records of each group in two: from the start to the last death the strength may
    // not fall, and from there to the next phase it may not rise.
    for (std::size_t g = 0; g < starts.size(); ++g) {
        const std::int64_t end = lastDeaths[g];
        // The last group has no phase after it, so its fade is followed to the last record.
        const std::int64_t next = g + 1 < starts.size() ? Trace::Frame(starts[g + 1]) : Trace::Frame(vignette.back());
        // The starting values let the first record of each half pass: any strength from 0 up is
        // accepted first in the rise, any up to 1 first in the fade.
        float before = 0.0f;
        float peak = 0.0f;
        float last = 1.0f;
        for (const Json& record : vignette) {
            const std::int64_t frame = Trace::Frame(record);
            const float strength = record["value"].get<float>();
            if (frame >= Trace::Frame(starts[g]) && frame < end) {
                EXPECT_GE(strength, before) << "frame " << frame;
                before = strength;
                peak = strength;
            } else if (frame >= end && frame < next) {
                EXPECT_LE(strength, last) << "frame " << frame;
                last = strength;
            }
        }
        // Half is enough because a phase ends with its last death, which can come before the
        // vignette reaches full strength. With an intensity of 0.4 the peak must pass 0.2 and the
        // fade must end at 0.0041 or less.
        EXPECT_GT(peak, 0.5f * intensity) << "group " << g << ": the vignette rises";
        EXPECT_LE(last, 0.01f * intensity + 1e-4f) << "group " << g << " fades out before the next";
    }
}

TEST_F(LevelOneCleared, TheHeroKeepsMovingAtAFifthOfItsPaceInEachPhase) {
    const std::vector<Json> hero = trace.Watched("Hero");
    const std::vector<Json> starts = trace.CombatStarts();
    const std::vector<std::int64_t> lastDeaths = LastDeaths();
    for (std::size_t g = 0; g < starts.size(); ++g) {
        double distance = 0.0;
        double real = 0.0;
        double scaled = 0.0;
        for (std::size_t f = 1; f < hero.size(); ++f) {
            const std::int64_t frame = Trace::Frame(hero[f]);
            // Each step is counted on the frame where it ends. The step into the start frame still
            // ran at full pace and is left out, while the step into the frame of the last death
            // was still slow and is kept.
            if (frame <= Trace::Frame(starts[g]) || frame > lastDeaths[g]) {
                continue;
            }
            const double dReal = Trace::Real(hero[f]) - Trace::Real(hero[f - 1]);
            const double dScaled = hero[f]["time"].get<double>() - hero[f - 1]["time"].get<double>();
            // A frame of 1/60 s must add about 0.0033 s to the scaled clock. Checking every frame
            // shows that the slowdown holds for the whole phase, not just on average.
            EXPECT_NEAR(dScaled, SlowedScale * dReal, 1e-5) << "frame " << frame;
            distance += glm::distance(PositionOf(hero[f]), PositionOf(hero[f - 1]));
            real += dReal;
            scaled += dScaled;
        }
        ASSERT_GT(real, 0.0) << "group " << g;
        EXPECT_GT(distance, 0.0) << "group " << g << ": the hero stops in combat";
        // Movement runs on scaled time: over the phase the hero covers what a fifth of the real time
        // takes at its full pace, which the frames just before the phase show.
        double before = 0.0;
        double beforeTime = 0.0;
        for (std::size_t f = 1; f < hero.size(); ++f) {
            const std::int64_t frame = Trace::Frame(hero[f]);
            // The ten steps that end on the start frame, all at full pace, serve as the measure.
            if (frame > Trace::Frame(starts[g]) - 10 && frame <= Trace::Frame(starts[g])) {
                before += glm::distance(PositionOf(hero[f]), PositionOf(hero[f - 1]));
                beforeTime += hero[f]["time"].get<double>() - hero[f - 1]["time"].get<double>();
            }
        }
        ASSERT_GT(beforeTime, 0.0);
        // `distance / real` is the pace a player sees, and `before / beforeTime` the full pace. At
        // a full pace of 5 units a second the hero must cover between 0.75 and 1.25 a real second.
        // The margin grows with the pace, so it suits a hero of any speed.
        EXPECT_NEAR(distance / real, SlowedScale * before / beforeTime, 0.05 * before / beforeTime)
            << "group " << g;
    }
}

TEST_F(LevelOneCleared, TheRouteEndsInOneVictory) {
    const std::vector<Json> victories = trace.Events("OnVictory");
    ASSERT_EQ(victories.size(), 1u);
    EXPECT_TRUE(trace.Events("OnDefeat").empty());
    // The victory must come on a later frame than the last group's final death, not on the same
    // one.
    EXPECT_GT(Trace::Frame(victories.front()), LastDeaths().back());
}

// The frame of the first phase of a level played with the first tap alone.
std::int64_t FirstPhase(int buildIndex) {
    const std::vector<Json> starts = testing_support::RunLevel(buildIndex, {}, LevelSeconds).CombatStarts();
    EXPECT_FALSE(starts.empty());
    return starts.empty() ? 0 : Trace::Frame(starts.front());
}

// Level 1 with no tap after the first: the phase runs out, an enemy fires back and the hero dies.
class LevelOneUnanswered : public ::testing::Test {
protected:
    static void SetUpTestSuite() { trace = testing_support::RunLevel(1, {}, LevelSeconds, {"Hero"}); }
    static void TearDownTestSuite() { trace = {}; }

    static std::int64_t Start() { return Trace::Frame(trace.CombatStarts().at(0)); }
    // Gives an empty object when the phase never ended, so the tests check for "frame" before they
    // read the time or frame from it.
    static Json End() { return trace.StepChangeAfter(Start(), RevertedStep).value_or(Json::object()); }

    static Trace trace;
};

Trace LevelOneUnanswered::trace;

TEST_F(LevelOneUnanswered, ThePhaseEndsAfterFiveSecondsOfRealTime) {
    ASSERT_EQ(trace.CombatStarts().size(), 1u) << "the group keeps its phase: no second one starts";
    ASSERT_TRUE(End().contains("frame"));
    const double start = Trace::Real(trace.CombatStarts().front());
    EXPECT_NEAR(Trace::Real(End()) - start, CombatDuration, 1.5 * FrameTime);
}

TEST_F(LevelOneUnanswered, TheCombatBodyAppearsAndTheFirstEnemyFiresOnceAtIt) {
    ASSERT_TRUE(End().contains("frame"));
    const std::int64_t end = Trace::Frame(End());
    std::vector<std::int64_t> shown;
    for (const Json& record : trace.Of("active")) {
        if (record["object"] == "Hero/Showcase Body" && record["value"] == true) {
            shown.push_back(Trace::Frame(record));
        }
    }
    // Comparing whole lists checks the number and the moment together: the body is switched on
    // exactly once, on the frame the phase ends.
    EXPECT_EQ(shown, std::vector<std::int64_t>{end});
    // The name is matched by its beginning, so "Enemy " covers the body of any enemy, and one
    // record means that only one of them fired.
    const std::vector<Json> shots = trace.Anims("Enemy ", "Shoot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots.front()["object"], "Enemy A1/Body");
    // Shots() lists the bullets of both sides, so a single entry on the phase's last frame also
    // shows that the hero fired none.
    EXPECT_EQ(testing_support::FramesOf(trace.Shots()), std::vector<std::int64_t>{end}) << "one bullet, the enemy's";
}

TEST_F(LevelOneUnanswered, TheBulletKillsTheHeroWhoseDefeatFreezesTimeAndStopsTheRun) {
    std::vector<std::string> dead;
    for (const Json& death : trace.Of("death")) {
        dead.push_back(death["object"]);
    }
    EXPECT_EQ(dead, std::vector<std::string>{"Hero/Player"});
    const std::vector<Json> defeats = trace.Events("OnDefeat");
    ASSERT_EQ(defeats.size(), 1u);
    EXPECT_EQ(defeats.front()["delay"].get<float>(), 4.0f);
    EXPECT_TRUE(trace.Events("OnVictory").empty());
    const std::int64_t defeat = Trace::Frame(defeats.front());
    EXPECT_EQ(defeat, Trace::Frame(trace.Of("death").front()));

    // The defeat brings back the short step of slow motion. The scale drops to 0.2 on that same
    // frame, then sinks to 0.1 over 2.5 real seconds, so the two are looked up separately.
    const std::optional<Json> freeze = trace.StepChangeAfter(defeat - 1, SlowedStep);
    ASSERT_TRUE(freeze.has_value());
    EXPECT_EQ(Trace::Frame(*freeze), defeat) << "time drops at once";
    EXPECT_EQ((*freeze)["scale"].get<float>(), SlowedScale);
    const std::optional<Json> frozen = trace.ScaleReached(defeat, FrozenScale);
    ASSERT_TRUE(frozen.has_value());
    EXPECT_NEAR(Trace::Real(*frozen) - Trace::Real(*freeze), FreezeDuration, 1.5 * FrameTime);

    const std::vector<Json> hero = trace.Watched("Hero");
    // Every pose after the defeat must equal the last one exactly; a hero that slid on for even
    // one frame would differ from it.
    for (const Json& pose : hero) {
        if (Trace::Frame(pose) > defeat) {
            EXPECT_EQ(pose["position"], hero.back()["position"]) << "frame " << Trace::Frame(pose);
        }
    }
}

// Taps that must not fire the hero's pistol, by their frames relative to the first phase's start.
struct QuietTapCase {
    const char* name;
    // A negative number is a tap before combat: with the phase at frame 300, -45 falls on frame
    // 255.
    std::vector<std::int64_t> frames;  // relative to the phase's start
    // Not always 0: of taps at 20, 24 and 30 the first fires, and the other two come within the
    // 0.35 s, or 21 frames, that the pistol stays busy.
    std::size_t heroShots;             // the hero's shots of the phase
};

void PrintTo(const QuietTapCase& taps, std::ostream* out) {
    *out << taps.name;
}

class TapsThatDoNotShoot : public ::testing::TestWithParam<QuietTapCase> {};

TEST_P(TapsThatDoNotShoot, ReleaseNoBullet) {
    // Found in a run without these taps, so the cases with early taps also rely on those taps not
    // moving the phase.
    const std::int64_t phase = FirstPhase(1);
    std::vector<Tap> taps;
    for (const std::int64_t frame : GetParam().frames) {
        taps.push_back({phase + frame, "Enemy A1" + testing_support::HeadTarget});
    }
    const Trace trace = testing_support::RunLevel(1, taps, 20.0);
    // These taps never clear the group, so its phase runs out and an enemy fires. That frame
    // separates the two sides: bullets before it are the hero's, and the strict comparison below
    // leaves out one released on the frame itself.
    const std::int64_t returnFire = Trace::Frame(trace.Anims("Enemy ", "Shoot").at(0));
    std::size_t heroShots = 0;
    for (const Json& shot : trace.Shots()) {
        EXPECT_GE(Trace::Frame(shot), phase) << "a shot outside combat";
        heroShots += Trace::Frame(shot) < returnFire ? 1 : 0;
    }
    EXPECT_EQ(heroShots, GetParam().heroShots);
}

// The pistol is ready a quarter second into the phase; a shot keeps it busy for about 0.35 s.
INSTANTIATE_TEST_SUITE_P(
    Level01, TapsThatDoNotShoot,
    ::testing::Values(QuietTapCase{"OpeningTapAlone", {}, 0}, QuietTapCase{"BeforeThePhase", {-45, -20, -1}, 0},
                      QuietTapCase{"WhileReloading", {20, 24, 30}, 1},
                      QuietTapCase{"BeforeThePistolIsReady", {1, 5}, 0}),
    testing_support::CaseName{});

// Level 3's first group holds a hostage among its enemies.
class LevelThreeHostage : public ::testing::Test {
protected:
    static constexpr const char* Hostage = "Hostage A";

    // Finds the group by its hostage flag instead of a fixed index. It is returned as a copy
    // because the list of groups lasts only for the loop.
    static std::vector<GroupMember> HostageGroup() {
        for (const std::vector<GroupMember>& group :
             testing_support::GroupsOf(testing_support::ReadShippedScene("Level03.json"))) {
            if (std::any_of(group.begin(), group.end(), [](const GroupMember& m) { return m.hostage; })) {
                return group;
            }
        }
        ADD_FAILURE() << "no group of level 3 holds a hostage";
        return {};
    }
};

TEST_F(LevelThreeHostage, ShootingTheHostageTakesItsEmoteAwayAndLosesTheLevelAfterTwoSeconds) {
    const std::int64_t phase = FirstPhase(3);
    // The tap comes 20 frames into the phase, past the quarter second, or 15 frames, that the
    // pistol needs to be ready.
    const Trace trace = testing_support::RunLevel(3, {{phase + 20, std::string(Hostage) + testing_support::HeadTarget}},
                                                  20.0);
    // OnHostageDie is raised only for a listener: the level canvas's defeat menu.
    ASSERT_FALSE(trace.Of("death").empty());
    EXPECT_EQ(trace.Of("death").front()["object"], Hostage);
    const std::int64_t death = Trace::Frame(trace.Of("death").front());
    const std::vector<Json> defeats = trace.Events("OnDefeat");
    ASSERT_FALSE(defeats.empty());
    // The death, the defeat and the vanishing of the help emote must share one frame. The two
    // seconds are only a number carried by the event here; the wait itself is not measured.
    EXPECT_EQ(Trace::Frame(defeats.front()), death);
    EXPECT_EQ(defeats.front()["delay"].get<float>(), 2.0f);
    const std::vector<Json> gone = trace.Anims(std::string(Hostage) + "/Help", "Disappear");
    ASSERT_EQ(gone.size(), 1u) << "the help emote vanishes";
    EXPECT_EQ(Trace::Frame(gone.front()), death);
    // The happy emote belongs to a hostage who is saved, so it must not appear after the shot.
    EXPECT_TRUE(trace.Anims(std::string(Hostage) + "/Happy", "Appear").empty());
}

// The hostage's death loses the level; its group's phase then runs out. The level is not fought on:
// no enemy fires, the hero lives, and the end-of-level screens come once.
TEST_F(LevelThreeHostage, ALevelLostToTheHostageDrawsNoReturnFireAndEndsOnce) {
    const std::int64_t phase = FirstPhase(3);
    const Trace trace = testing_support::RunLevel(3, {{phase + 20, std::string(Hostage) + testing_support::HeadTarget}},
                                                  20.0);
    // A single start means that the hero didn't go on to another group after the level was lost.
    ASSERT_EQ(trace.CombatStarts().size(), 1u);
    ASSERT_TRUE(trace.StepChangeAfter(Trace::Frame(trace.CombatStarts().front()), RevertedStep).has_value())
        << "the phase ran out";
    std::vector<std::string> dead;
    for (const Json& death : trace.Of("death")) {
        dead.push_back(death["object"]);
    }
    // The list must hold the hostage alone: a second entry would mean that the hero or an enemy
    // died after the level was lost.
    EXPECT_EQ(dead, std::vector<std::string>{Hostage});
    EXPECT_TRUE(trace.Anims("Enemy ", "Shoot").empty());
    EXPECT_EQ(trace.Events("OnDefeat").size(), 1u);
    EXPECT_TRUE(trace.Events("OnVictory").empty());
    // A second defeat, such as one from the phase running out, would play these animations again,
    // so each is counted and not just looked for.
    EXPECT_EQ(trace.Anims("Level Canvas/Defeat Menu/Emote", "Appear").size(), 1u);
    EXPECT_EQ(trace.Anims("Level Canvas/Level Title/Outcome/Background", "SlideLeft").size(), 1u);
}

TEST_F(LevelThreeHostage, ClearingItsGroupPlaysTheSavedReactionOnce) {
    const std::vector<GroupMember> group = HostageGroup();
    // Only the hostage's group is passed on, so taps are placed for that group and the later ones
    // are left alone. The taps spare the hostage, as the equal count of enemy deaths below
    // confirms.
    const Trace trace = testing_support::RunLevel(3, testing_support::ClearingTaps(3, {group}), 25.0);
    EXPECT_EQ(trace.Events("OnEnemyDie").size(), static_cast<std::size_t>(testing_support::EnemyCount({group})));
    const std::vector<Json> saved = trace.Anims(Hostage, "Saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(trace.Anims(std::string(Hostage) + "/Happy", "Appear").size(), 1u);
    // The help emote must leave on the very frame the saved reaction starts, and since `saved` has
    // one entry, it leaves once.
    EXPECT_EQ(testing_support::FramesOf(trace.Anims(std::string(Hostage) + "/Help", "Disappear")),
              testing_support::FramesOf(saved));
}

}  // namespace
