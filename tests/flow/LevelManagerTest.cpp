/*
 * Checks how a level number, read from the preference store or fixed by the launch mode, decides
 * which scene plays, and when progress is written back. Each run writes a small game into
 * temporary folders, starts an engine on it and ticks once, so the manager in scene 0 has already
 * handed over to a level scene when the test looks. Tests then save through the manager's static
 * instance or press a button, and compare the active scene index, the stored number and the logged
 * errors. The last test runs without a manager.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/ButtonsActions.h"
#include "flow/LevelManager.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::ButtonsActions;
using game::LevelManager;
using testing_support::QuietSettings;
using testing_support::TemporaryFolder;
using Json = nlohmann::ordered_json;

// The JSON text stored under "CurrentLevel", or nothing for no saved level.
struct SavedJson {
    // Raw JSON rather than an int, so a test can also store strings, fractions, lists or null.
    std::optional<std::string> text;
};

// A build of a manager scene and `levels` level scenes; the manager's launch mode is authored.
class LevelProgression {
public:
    // Turns a whole number into its decimal text, 5 into "5", and passes it to the constructor
    // below. Without a number no preference file is written, which is how a first launch is set
    // up.
    LevelProgression(int levels, int launchMode, std::optional<int> saved)
        : LevelProgression(
              levels, launchMode,
              SavedJson{saved ? std::optional<std::string>(std::to_string(*saved)) : std::nullopt}) {}

    LevelProgression(int levels, int launchMode, const SavedJson& saved) {
        // The manager comes first and the levels follow in order, so level i has build index i.
        // The tests rely on this when they compare a scene index with a level number directly:
        // with 10 levels there are 11 scenes, 0 to 10.
        std::string list = R"("scenes/Manager.json")";
        for (int i = 1; i <= levels; ++i) {
            const std::string name = "scenes/Level" + std::to_string(i) + ".json";
            list += ", \"" + name + "\"";
            content.Write(
                name,
                R"({"name": "Level )" + std::to_string(i) +
                    R"(", "objects": [{"name": "Buttons", "components": [{"type": "ButtonsActions"}]}]})");
        }
        content.Write("build.json", "{\"scenes\": [" + list + "]}");
        content.Write(
            "scenes/Manager.json",
            R"({"objects": [{"name": "Manager", "components": [{"type": "LevelManager", "_loadSpecificLevel": )" +
                std::to_string(launchMode) + "}]}]}");
        // The file is written before the engine is made, so the saved value is in place whenever
        // the engine reads its preferences.
        if (saved.text) {
            prefsFile = home.Write("prefs.json", R"({"CurrentLevel": )" + *saved.text + "}");
        }
        engine = app::MakeGameEngine(QuietSettings(home, content.Path()));
        platform::LoadErrors errors;
        // The && keeps scene 0 from being loaded when the build list has failed. EXPECT is used
        // because GoogleTest's ASSERT macros return from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(engine->Scenes().LoadBuildList(errors) && engine->Scenes().LoadNow(0, errors))
            << errors.Format();
        // One tick carries out the manager's move to the level scene, so Scene() gives the level's
        // index as soon as construction ends.
        engine->Tick(1.0 / 60.0);
    }

    int Scene() const { return engine->Scenes().ActiveSceneIndex(); }
    // HasKey is asked first so that a missing key gives nothing instead of looking like a stored
    // number.
    std::optional<int> Stored() const {
        const platform::PreferenceStore& prefs = engine->Prefs();
        return prefs.HasKey("CurrentLevel") ? std::optional<int>(prefs.GetInt("CurrentLevel")) : std::nullopt;
    }
    // Looked up afresh on every call, because a scene load replaces the objects and an older
    // reference would dangle. It needs a level scene to be active: the manager scene has no
    // "Buttons" object, and the result of Find is dereferenced unchecked.
    ButtonsActions& Buttons() const {
        return *engine->Scenes().ActiveScene()->Find("Buttons")->GetComponent<ButtonsActions>();
    }
    // Takes a pointer to the button's method, such as &ButtonsActions::NextLevel. The tick after
    // the call lets the requested scene load happen, so callers can check the new scene at once.
    void Press(void (ButtonsActions::*button)()) {
        (Buttons().*button)();
        engine->Tick(1.0 / 60.0);
    }

    // Copies the texts of error lines only, in log order, so messages of other levels do not
    // disturb the comparisons.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const platform::LogLine& line : engine->GetLog().Recent()) {
            if (line.level == platform::LogLevel::Error) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

    TemporaryFolder content;
    TemporaryFolder home;
    std::filesystem::path prefsFile;
    std::unique_ptr<platform::Engine> engine;
};

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The scene a level beyond the last scene plays in: a draw of the seeded shared generator.
int DrawnScene(int level, int sceneCount) {
    platform::Random random;
    // The seed depends only on how far the level lies beyond the last scene. With 11 scenes, level
    // 11 gives seed 1, level 12 gives 2 and level 250 gives 240, so a level draws the same scene
    // each time.
    random.Seed(level - sceneCount + 1);
    // Starting at 1 leaves out the manager scene. With sceneCount 11 the tests expect results from
    // 1 to 10, so the upper end is not drawn.
    return random.Range(1, sceneCount);
}

// One saved level and the scene it must open in a build of ten levels.
struct MappingCase {
    const char* name;
    std::optional<int> saved;
    int expectedScene;  // 0: the seeded draw for the saved level
};

class LevelMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(LevelMappingTest, TheSavedLevelSelectsItsScene) {
    const MappingCase& c = GetParam();
    LevelProgression run(10, 0, c.saved);
    // Zero can mark the seeded cases because index 0 is the manager scene, which is no expected
    // result. Such a case must have a saved value, since it is dereferenced here.
    const int expected = c.expectedScene != 0 ? c.expectedScene : DrawnScene(*c.saved, 11);
    EXPECT_EQ(run.Scene(), expected);
    EXPECT_EQ(run.Stored(), c.saved);  // loading writes nothing in normal play
}

// Level 10 is the last with a scene of its own and 11 the first to be drawn. Zero and -3 lie below
// the first level and play scene 1, while the stored number stays unchanged.
INSTANTIATE_TEST_SUITE_P(Levels, LevelMappingTest,
                         ::testing::Values(MappingCase{"NothingSaved", std::nullopt, 1},
                                           MappingCase{"Level5", 5, 5}, MappingCase{"LastLevel", 10, 10},
                                           MappingCase{"OneBeyond", 11, 0}, MappingCase{"TwoBeyond", 12, 0},
                                           MappingCase{"FarBeyond", 250, 0}, MappingCase{"Zero", 0, 1},
                                           MappingCase{"Negative", -3, 1}),
                         testing_support::CaseName());

struct DamagedLevelCase {
    const char* name;
    std::string json;  // stored under "CurrentLevel"
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Failure messages then show the JSON text instead of the object's bytes.
void PrintTo(const DamagedLevelCase& damaged, std::ostream* out) {
    *out << damaged.json;
}

class DamagedLevelTest : public ::testing::TestWithParam<DamagedLevelCase> {};

TEST_P(DamagedLevelTest, PlaysLevelOneLogsTheValueOnceAndKeepsItUntilProgressIsSaved) {
    const std::string& json = GetParam().json;
    LevelProgression run(10, 0, SavedJson{json});
    // The restart loads the level a second time with the damaged value still stored, so the single
    // expected error below also proves that the message is not repeated.
    run.Press(&ButtonsActions::RestartLevel);

    EXPECT_EQ(run.Scene(), 1);
    // The message quotes the value as JSON, so a stored string appears with its quotes:
    // "CurrentLevel" holds "abc", not a level number.
    EXPECT_EQ(run.Errors(),
              (std::vector<std::string>{"prefs: " + run.prefsFile.string() + ": \"CurrentLevel\" holds " +
                                        json + ", not a level number; playing level 1"}));
    // Both sides are parsed, so the check is about the value in the file and not its spacing.
    EXPECT_EQ(Json::parse(ReadText(run.prefsFile)), Json::parse(R"({"CurrentLevel": )" + json + "}"));

    // Level 1 was played in place of the damaged value, so saving progress stores 2 over it, and
    // no second error appears.
    LevelManager::Instance->SaveProgress();
    EXPECT_EQ(run.Stored(), 2);
    EXPECT_EQ(run.Errors().size(), 1u);
}

// The raw strings keep the inner quotes, so "4" is stored as a JSON string and not as a number.
// 4294967296 is 2 to the power 32, too large for a 32-bit int; cut to 32 bits it would become 0.
// Zero and -3 are whole numbers, but below the first level.
INSTANTIATE_TEST_SUITE_P(
    Levels, DamagedLevelTest,
    ::testing::Values(DamagedLevelCase{"String", R"("abc")"}, DamagedLevelCase{"NumberInAString", R"("4")"},
                      DamagedLevelCase{"Fraction", "2.5"}, DamagedLevelCase{"Null", "null"},
                      DamagedLevelCase{"Negative", "-3"}, DamagedLevelCase{"Zero", "0"},
                      DamagedLevelCase{"BeyondAnInt", "4294967296"}, DamagedLevelCase{"Bool", "true"},
                      DamagedLevelCase{"List", "[4]"}),
    testing_support::CaseName());

TEST(LevelManagerTest, ASoundOrMissingSavedLevelLogsNothing) {
    // No save, the first level and one far beyond the last scene: 250 has no scene of its own but
    // still counts as a sound level number.
    for (const std::optional<int> saved :
         {std::optional<int>(), std::optional<int>(1), std::optional<int>(250)}) {
        LevelProgression run(10, 0, saved);
        EXPECT_TRUE(run.Errors().empty()) << (saved ? *saved : 0);
    }
}

TEST(LevelManagerTest, TestAndResetLaunchesLogNothingAboutADamagedSave) {
    // Mode 3 starts at level 3 and mode -1 resets to level 1, so neither has to report what the
    // store holds.
    for (const int launchMode : {3, -1}) {
        LevelProgression run(10, launchMode, SavedJson{R"("abc")"});
        EXPECT_TRUE(run.Errors().empty()) << "launch mode " << launchMode;
    }
}

TEST(LevelManagerTest, LevelsBeyondTheLastSceneAreStableAndStayInsideTheLevelScenes) {
    for (int level = 11; level < 40; ++level) {
        // The expected scene comes from a separate generator, and each level gets a fresh engine.
        // A match shows that the scene depends on the level alone and not on earlier draws.
        const int first = DrawnScene(level, 11);
        LevelProgression run(10, 0, level);
        EXPECT_EQ(run.Scene(), first) << "level " << level;
        EXPECT_GE(run.Scene(), 1);
        EXPECT_LE(run.Scene(), 10);
    }
}

TEST(LevelManagerTest, AVictoryStoresTheNextLevelAndTheNextLevelButtonLoadsIt) {
    LevelProgression run(10, 0, 5);
    ASSERT_NE(LevelManager::Instance, nullptr);
    // Saving changes the stored number from 5 to 6 but loads nothing by itself; the button press
    // below moves to scene 6.
    LevelManager::Instance->SaveProgress();
    EXPECT_EQ(run.Stored(), 6);
    run.Press(&ButtonsActions::NextLevel);
    EXPECT_EQ(run.Scene(), 6);
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 6);
}

TEST(LevelManagerTest, ATestLaunchStartsAtItsLevelAndNeverTouchesTheStore) {
    LevelProgression run(10, 3, 7);
    EXPECT_EQ(run.Scene(), 3);
    // In a test launch progress advances only in memory: the current level goes from 3 to 4 while
    // the stored 7 stays.
    LevelManager::Instance->SaveProgress();
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 4);
    EXPECT_TRUE(LevelManager::Instance->IsTestLaunch());
    run.Press(&ButtonsActions::NextLevel);
    EXPECT_EQ(run.Scene(), 4);
    EXPECT_EQ(run.Stored(), 7);
}

TEST(LevelManagerTest, TheResetModePlaysLevelOneAtEveryLoad) {
    // The store goes from 4 to 1 at launch, to 2 on saving, and back to 1 when the next load
    // resets it, so the next-level button plays scene 1 again.
    LevelProgression run(10, -1, 4);
    EXPECT_EQ(run.Scene(), 1);
    EXPECT_EQ(run.Stored(), 1);
    LevelManager::Instance->SaveProgress();
    EXPECT_EQ(run.Stored(), 2);
    run.Press(&ButtonsActions::NextLevel);
    EXPECT_EQ(run.Scene(), 1);
    EXPECT_EQ(run.Stored(), 1);
}

TEST(LevelManagerTest, RestartReloadsTheSameSceneAndKeepsTheStoredLevel) {
    LevelProgression run(10, 0, 3);
    platform::Scene* before = run.engine->Scenes().ActiveScene();
    run.Press(&ButtonsActions::RestartLevel);
    EXPECT_EQ(run.Scene(), 3);
    // The old pointer is only compared, not dereferenced, because the restart replaces the scene
    // it pointed to.
    EXPECT_NE(run.engine->Scenes().ActiveScene(), before);
    EXPECT_EQ(run.Stored(), 3);
}

TEST(LevelManagerTest, TheManagerSurvivesLoadsAndIsLoadedOnlyOnce) {
    LevelProgression run(10, 0, std::nullopt);
    run.Press(&ButtonsActions::RestartLevel);
    run.Press(&ButtonsActions::NextLevel);
    // After two more loads the manager is found in the kept scene, and the count of one shows that
    // the loads made no second copy.
    EXPECT_NE(run.engine->Scenes().KeptScene().Find("Manager"), nullptr);
    EXPECT_EQ(run.engine->FindComponents<LevelManager>().size(), 1u);
}

TEST(LevelManagerTest, TheNextLevelButtonWithoutAManagerOnlyLogsWhy) {
    testing_support::GameTestEngine world;
    ButtonsActions& buttons = world.Create("Buttons").AddComponent<ButtonsActions>();
    // The instance is static and shared by the tests in this process, so this also requires that
    // no manager from an earlier engine is still registered.
    ASSERT_EQ(LevelManager::Instance, nullptr);
    buttons.NextLevel();
    // Gives a wrongly requested load a frame to happen, so that the scene name at the end is a
    // real check.
    world.Frames(1);
    ASSERT_EQ(world.engine->GetLog().ErrorCount(), 1u);
    // The Russian text says that the game was not started from the manager scene, so moving
    // between levels is impossible.
    EXPECT_EQ(world.engine->GetLog().Recent().back().text,
              "Игра запущена не со сцены-менеджера, переход по уровням невозможен.");
    EXPECT_EQ(world.engine->Scenes().ActiveScene()->Name(), "Test");
}

}  // namespace
