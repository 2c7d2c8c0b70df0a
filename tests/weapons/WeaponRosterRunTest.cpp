#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::Json;
using testing_support::JsonLines;
using testing_support::ReadFile;

const std::string LeftButton = "Weapon Menu/Left Button";
const std::string RightButton = "Weapon Menu/Right Button";
const std::string Pellets =
    "Hero/Camera Rig/Pivot/Main Camera/Weapon Camera/Weapon Rig/Shotgun/Muzzle Point/Pellets";
constexpr int FirstGroupTap = 518;  // frame: the first phase of level 1 with the weapon raised

// The shipped game from its manager scene with a saved level: presses on the weapon menu's side
// buttons (a tenth of a second apart from 0.1 s), then optionally the first tap and a tap at the
// first enemy's head in the first phase. The trace holds scenes and events; `inspect` prints `objects`.
struct GameRun {
    GameRun(int savedLevel, const std::vector<std::string>& clicks, bool fight, int frames,
            const std::vector<std::string>& objects = {}) {
        Json script = Json::array();
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            script.push_back({{"at", 0.1 * static_cast<double>(i + 1)}, {"click", clicks[i]}});
        }
        if (fight) {
            script.push_back({{"at", 0.5}, {"tap", {540, 960}}});
            script.push_back({{"frame", FirstGroupTap},
                              {"tap",
                               {{"object", "Enemy A1" + testing_support::HeadTarget},
                                {"camera", testing_support::MainCamera}}}});
        }
        const auto trace = folder.Path() / "trace.jsonl";
        std::vector<std::string> args = {
            objects.empty() ? "run" : "inspect",
            "--scene",
            "0",
            "--frames",
            std::to_string(frames),
            "--input",
            folder.Write("input.json", script.dump()).string(),
            "--prefs",
            folder.Write("prefs.json", R"({"CurrentLevel": )" + std::to_string(savedLevel) + "}").string(),
            "--trace",
            trace.string(),
            "--trace-kinds",
            "scene,event"};
        args.insert(args.end(), objects.begin(), objects.end());
        outcome = testing_support::RunProgram(args, folder);
        records = JsonLines(ReadFile(trace));
    }

    std::vector<Json> Events(const std::string& name) const {
        std::vector<Json> events;
        for (const Json& record : records) {
            if (record["kind"] == "event" && record["name"] == name) {
                events.push_back(record);
            }
        }
        return events;
    }
    std::vector<std::string> Announced() const {
        std::vector<std::string> weapons;
        for (const Json& event : Events("OnSwapingWeapon")) {
            weapons.push_back(event["weapon"].get<std::string>());
        }
        return weapons;
    }

    testing_support::TemporaryFolder folder;
    testing_support::ProgramOutcome outcome;
    std::vector<Json> records;
};

// One frame after the level's components start, the first weapon of the roster is in hand, with no
// press at all.
TEST(WeaponRosterRun, TheFirstWeaponIsTakenInHandOneFrameAfterTheLevelStarts) {
    GameRun run(1, {}, false, 10);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    std::int64_t levelLoaded = -1;
    for (const Json& record : run.records) {
        if (record["kind"] == "scene" && record["index"] == 1) {
            levelLoaded = record["frame"].get<std::int64_t>();
        }
    }
    const std::vector<Json> swaps = run.Events("OnSwapingWeapon");
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0]["weapon"], "Pistol");
    EXPECT_EQ(swaps[0]["frame"].get<std::int64_t>(), levelLoaded + 2) << "built, started, then a frame later";
}

struct ChoiceCase {
    const char* name;
    int savedLevel;
    std::vector<std::string> clicks;
    std::vector<std::string> announced;
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) {
    *out << choice.name;
}

class WeaponMenuRun : public ::testing::TestWithParam<ChoiceCase> {};

// At level 1 only the pistol and the dual pistols answer the side buttons: the knife (level 3) and
// the rifle (level 7) wait behind greyed buttons. At level 7 the whole roster can be browsed.
TEST_P(WeaponMenuRun, OnlyTheWeaponsOfTheSavedLevelCanBeChosen) {
    GameRun run(GetParam().savedLevel, GetParam().clicks, false, 60);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.Announced(), GetParam().announced);
}

const std::vector<std::string> FiveRight = {RightButton, RightButton, RightButton, RightButton, RightButton};

INSTANTIATE_TEST_SUITE_P(
    Levels, WeaponMenuRun,
    ::testing::Values(ChoiceCase{"Level1",
                                 1,
                                 {RightButton, RightButton, RightButton, LeftButton, LeftButton},
                                 {"Pistol", "Dual Pistols", "Pistol"}},
                      ChoiceCase{"Level7",
                                 7,
                                 FiveRight,
                                 {"Pistol", "Dual Pistols", "Knife", "Shotgun", "Rifle", "Pistol"}}),
    testing_support::CaseName{});

struct FiringCase {
    const char* name;
    int rightPresses;
    std::size_t bullets;  // asked of the bullet pool by the shot
    std::size_t knives;   // asked of the knife pool
    bool pellets;         // pellets in the air
};

void PrintTo(const FiringCase& firing, std::ostream* out) {
    *out << firing.name;
}

class WeaponFiringRun : public ::testing::TestWithParam<FiringCase> {};

// The weapon chosen in the menu is the one the tap's fire animation shoots: one bullet, one from
// each of two pistols, a knife, a spray of pellets or a burst of three bullets.
TEST_P(WeaponFiringRun, TheTapShootsTheChosenWeapon) {
    const std::vector<std::string> clicks(static_cast<std::size_t>(GetParam().rightPresses), RightButton);
    GameRun run(7, clicks, true, FirstGroupTap + 30, {Pellets});
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.Events("OnCallingBullet").size(), GetParam().bullets);
    EXPECT_EQ(run.Events("OnCallingKnife").size(), GetParam().knives);
    const std::size_t report = run.outcome.out.find('{');
    ASSERT_NE(report, std::string::npos) << run.outcome.out;
    const Json pellets = Json::parse(run.outcome.out.substr(report))["objects"][0];
    int inFlight = 0;
    for (const Json& component : pellets["components"]) {
        if (component.contains("properties")) {
            inFlight = component["properties"].value("particleCount", 0);
        }
    }
    EXPECT_EQ(inFlight > 0, GetParam().pellets) << inFlight << " pellets";
}

INSTANTIATE_TEST_SUITE_P(Weapons, WeaponFiringRun,
                         ::testing::Values(FiringCase{"Pistol", 0, 1, 0, false},
                                           FiringCase{"DualPistols", 1, 2, 0, false},
                                           FiringCase{"Knife", 2, 0, 1, false},
                                           FiringCase{"Shotgun", 3, 0, 0, true},
                                           FiringCase{"Rifle", 4, 3, 0, false}),
                         testing_support::CaseName{});

}  // namespace
