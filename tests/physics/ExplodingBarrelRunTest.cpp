/*
 * Plays a level twice and compares what died. The first run holds just the taps that clear the
 * earlier groups, and its trace tells in which frame the barrel's phase begins. The second run
 * repeats those taps and adds one on the barrel, timed from that frame, so the test relies on
 * equal taps giving an equal course up to then. The deaths, the kill events and the watched kill
 * count of the second run are then checked against the scene's own list of group members.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/io/JsonFile.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"

// The shipped levels as a player meets them: the groups before are shot one by one, then, as the
// phase of the group beside a red barrel begins, one tap on the barrel blows the whole group away.
namespace {

using platform::Json;
using testing_support::GroupMember;
using testing_support::Tap;
using testing_support::Trace;

const std::string KillCount = "Hero/Player:Player.KillCount";
constexpr std::int64_t AimDelay = 20;  // frames: the pistol is ready a quarter second into the phase
constexpr double AfterTheBlast = 5.0;  // real seconds of the run after the tap

struct BarrelCase {
    const char* name;
    int buildIndex;
    const char* sceneFile;  // under assets/scenes
    const char* barrel;
    // Counted from zero: it indexes both the groups of the scene and the combat phases of the
    // trace, which must therefore run in the same order.
    std::size_t group;  // the group beside it, by its order along the route
};

void PrintTo(const BarrelCase& level, std::ostream* out) {
    *out << level.name;
}

class ExplodingBarrelRun : public ::testing::TestWithParam<BarrelCase> {};

TEST_P(ExplodingBarrelRun, OneTapOnTheBarrelKillsItsGroupAndTheKillCountCountsTheBarrelToo) {
    const BarrelCase& level = GetParam();
    const std::vector<std::vector<GroupMember>> groups =
        testing_support::GroupsOf(testing_support::ReadShippedScene(level.sceneFile));
    ASSERT_GT(groups.size(), level.group);
    // Stops short of the barrel's group. With group 0 it is empty, and the barrel is the first
    // thing shot.
    const std::vector<std::vector<GroupMember>> before(groups.begin(), groups.begin() + level.group);
    std::vector<Tap> taps = testing_support::ClearingTaps(level.buildIndex, before);
    const std::vector<Json> phases =
        testing_support::RunLevel(level.buildIndex, taps, testing_support::LevelSeconds).CombatStarts();
    // An assertion, not an expectation, since phases[level.group] is read next and a run that
    // stalled early would leave it out of range.
    ASSERT_GT(phases.size(), level.group);
    const std::int64_t tap = Trace::Frame(phases[level.group]) + AimDelay;
    taps.push_back({tap, level.barrel});

    // The end is counted from the start of the phase, so the aiming frames come out of the five
    // seconds.
    const Trace trace = testing_support::RunLevel(
        level.buildIndex, taps, Trace::Real(phases[level.group]) + AfterTheBlast, {KillCount});

    std::set<std::string> earlier;
    // Hostages stay in the set of permitted deaths but add nothing to the kills.
    int earlierKills = 0;
    for (const std::vector<GroupMember>& group : before) {
        for (const GroupMember& member : group) {
            earlier.insert(member.path);
            earlierKills += member.hostage ? 0 : 1;
        }
    }
    // The barrel belongs to the set, so its size later counts the barrel as a kill: three members
    // give four.
    std::set<std::string> blown{level.barrel};
    for (const GroupMember& member : groups[level.group]) {
        blown.insert(member.path);
    }
    std::set<std::string> dead;
    // Stays -1 until something outside the earlier groups dies; with no such death the comparison
    // with the tap frame fails too.
    std::int64_t blast = -1;
    for (const Json& death : trace.Of("death")) {
        const std::string object = death["object"];
        EXPECT_TRUE(dead.insert(object).second) << object << " died twice";
        if (earlier.count(object) == 0) {
            EXPECT_EQ(blown.count(object), 1u) << object << " died";
            if (blast < 0) {
                EXPECT_EQ(object, level.barrel) << "the barrel goes off first";
                blast = Trace::Frame(death);
            }
            EXPECT_EQ(Trace::Frame(death), blast) << object << " dies in the frame of the blast";
        }
    }
    for (const std::string& object : blown) {
        EXPECT_EQ(dead.count(object), 1u) << object << " survived the blast";
    }
    EXPECT_GT(blast, tap) << "after the bullet's flight";
    // With three enemies shot before and two members beside the barrel this is 3 + (2 + 1) = 6.
    const std::size_t kills = earlierKills + blown.size();
    EXPECT_EQ(trace.Events("OnEnemyDie").size(), kills);
    const std::vector<Json> counted = trace.Watched("Hero/Player");
    ASSERT_FALSE(counted.empty());
    // The last value recorded is the final count; the steps on the way to it are not checked.
    EXPECT_EQ(counted.back()["value"].get<std::size_t>(), kills);
    EXPECT_TRUE(trace.Events("OnDefeat").empty());
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, ExplodingBarrelRun,
                         ::testing::Values(BarrelCase{"Level01", 1, "Level01.json", "Barrel A", 0},
                                           BarrelCase{"Level02", 2, "Level02.json", "Barrel D", 0},
                                           BarrelCase{"Level03", 3, "Level03.json", "Barrel D", 2},
                                           BarrelCase{"Level04", 4, "Level04.json", "Barrel C", 2},
                                           BarrelCase{"Level05", 5, "Level05.json", "Barrel C", 2},
                                           BarrelCase{"Level06", 6, "Level06.json", "Barrel C", 2},
                                           BarrelCase{"Level07", testing_support::ShippedBuildIndex("Level07.json"),
                                                      "Level07.json", "Barrel B", 1},
                                           BarrelCase{"Level10", testing_support::ShippedBuildIndex("Level10.json"),
                                                      "Level10.json", "Barrel C", 2}),
                         testing_support::CaseName());

}  // namespace
