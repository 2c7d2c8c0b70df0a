/*
 * Runs the `roll-look` program on scene files in a temporary folder and checks what it leaves
 * there, by comparing text and by loading the file into a test engine. The program rewrites its
 * input in place, so a test writes a file, rolls it, and only then reads or loads it. The loading
 * tests check that the stored choices agree with one another, and that a rolled hair colour
 * reaches the drawn material but not the shared one. The failure tests expect status 1, the file's
 * name in the error output and no change on disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/CharacterCustomizer.h"
#include "characters/CharacterScene.h"
#include "characters/CustomizeHair.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/MeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/ProgramRun.h"
#include "weapons/BulletFiring.h"

namespace {

// Two enemies whose looks are rolled, and an object that has no customizer.
std::string SceneText() {
    return R"({"name": "Looks", "objects": [)" + characters_test::EnemyObject("a", "[0, 0, 0]") + "," +
           characters_test::EnemyObject("b", "[3, 0, 0]") + R"(, {"name": "Crate"}]})";
}

// GoogleTest builds a new fixture object for each test, so `folder` starts out fresh and files of
// one test can't be met by another.
class RollLookTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;

    // Options and object names both travel in `more`, after the fixed arguments: {"--seed", "3",
    // "a", "Guard"} runs `roll-look FILE --assets DIR --seed 3 a Guard`. The exit status isn't
    // checked here; a caller that goes on to read the file has to assert it first.
    testing_support::ProgramOutcome Roll(const std::string& file, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"roll-look", file, "--assets", characters_test::Assets};
        args.insert(args.end(), more.begin(), more.end());
        return testing_support::RunProgram(args, folder);
    }
};

TEST_F(RollLookTest, TheSameSeedStoresTheSameLookAndTheSceneStillLoads) {
    // Two files with equal text, because a second roll of the same file would start from the look
    // the first one stored.
    const auto first = folder.Write("first.json", SceneText());
    const auto second = folder.Write("second.json", SceneText());
    ASSERT_EQ(Roll(first.string(), {"--seed", "5"}).status, 0);
    ASSERT_EQ(Roll(second.string(), {"--seed", "5"}).status, 0);
    const std::string rolled = testing_support::ReadFile(first);
    EXPECT_EQ(rolled, testing_support::ReadFile(second));
    EXPECT_NE(rolled.find(R"("_animationSet")"), std::string::npos) << "the weapon's animation set is stored";

    testing_support::GameTestEngine world{characters_test::Assets};
    platform::LoadErrors errors;
    EXPECT_TRUE(world.engine->Scenes().LoadFileNow(first, errors)) << errors.Format();
    // Still found by its path although it is switched off. The null check must be an ASSERT, as
    // the next line dereferences the pointer.
    const platform::SceneObject* skin = world.engine->Scenes().ActiveScene()->Find("a/Skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->ActiveSelf()) << "the skin template stays switched off";
}

// Loads a rolled file of placed guards; for each guard, the weapon shown, the animation set and the
// firing system must be one choice. Returns how many guards show the pistol.
int CheckPlacedGuards(const std::filesystem::path& file) {
    testing_support::GameTestEngine world{characters_test::Assets};
    platform::LoadErrors errors;
    EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
    int pistols = 0;
    for (const char* guard : {"Guard", "Second Guard"}) {
        const platform::SceneObject* root = world.engine->Scenes().ActiveScene()->Find(guard);
        if (root == nullptr) {
            // An ASSERT can't be used in a function that returns a value, so a missing guard is
            // recorded as a failure and skipped, and the other guard is still checked.
            ADD_FAILURE() << "no " << guard;
            continue;
        }
        const auto* customizer = root->GetComponent<game::CharacterCustomizer>();
        const bool pistol = root->GetTransform().Find("Pistol")->Object().ActiveSelf();
        // One of the two weapons must be active and the other not; the lookup of `shown` relies on
        // that when it takes the rifle for "not the pistol".
        EXPECT_NE(pistol, root->GetTransform().Find("Rifle")->Object().ActiveSelf()) << guard;
        const platform::SceneObject& shown = root->GetTransform().Find(pistol ? "Pistol" : "Rifle")->Object();
        // Compares addresses: the customizer has to point at the component on the very weapon that
        // is shown, not at the one on the hidden weapon.
        EXPECT_EQ(customizer->FiringSystem, shown.GetComponent<game::BulletFiring>()) << guard;
        EXPECT_EQ(customizer->CharacterAnimator->GetAnimationSet()->AssetName(),
                  pistol ? "animations/Pistol.json" : "animations/Rifle.json")
            << guard;
        const bool shortHair = root->GetTransform().Find("Short")->Object().ActiveSelf();
        const bool longHair = root->GetTransform().Find("Long")->Object().ActiveSelf();
        // Both styles may be off, which is a guard without hair; only the two together are wrong.
        EXPECT_FALSE(shortHair && longHair) << guard << ": one hair style or none";
        pistols += pistol ? 1 : 0;
    }
    return pistols;
}

TEST_F(RollLookTest, StoresTheLookOfTemplatePlacedCharactersAsOverrides) {
    // The first entry has no name of its own and is later found as "Guard". The second is renamed
    // so that the two can be looked up apart.
    const std::string text = R"({"objects": [{"template": "templates/Guard.json", "id": "g1"},
        {"template": "templates/Guard.json", "id": "g2", "name": "Second Guard", "position": [3, 0, 0]}]})";
    int pistols = 0;
    for (int seed = 0; seed < 8; ++seed) {
        const auto file = folder.Write("guards" + std::to_string(seed) + ".json", text);
        ASSERT_EQ(Roll(file.string(), {"--seed", std::to_string(seed)}).status, 0);
        EXPECT_NE(testing_support::ReadFile(file).find(R"("overrides")"), std::string::npos);
        pistols += CheckPlacedGuards(file);
    }
    // Eight seeds with two guards each give 16 choices. A count from 1 to 15 shows that both
    // weapons turn up; 0 or 16 would mean the roll never varies.
    EXPECT_GT(pistols, 0) << "some seed hands a guard the template's hidden pistol";
    EXPECT_LT(pistols, 16) << "and some keep the rifle";
}

using HairColors = std::pair<platform::Color, platform::Color>;  // "_Color", "_Emission"

// What the customizer itself shows after picking its first hair colour for its first hair, worked
// out on a fresh, unrolled load of `file`.
HairColors CustomizedHairColors(const std::filesystem::path& file, const std::string& object) {
    testing_support::GameTestEngine world{characters_test::Assets};
    platform::LoadErrors errors;
    EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
    auto* customizer = world.engine->Scenes().ActiveScene()->Find(object)->GetComponent<game::CharacterCustomizer>();
    // `front()` needs a non-empty list, so the object must have at least one hair colour and one
    // hair. The colours are returned by value because the engine that owns the material ends with
    // this function.
    customizer->SetHairColor(customizer->HairColors.front(), true);
    const platform::Material* material = customizer->Hairs.front()->CurrentMaterial();
    return {material->GetColor("_Color"), material->GetColor("_Emission")};
}

// The drawn and the shared material's colours of every shown hair of the character at `root`.
std::vector<std::pair<HairColors, HairColors>> ShownHairs(const platform::Scene& scene, const std::string& root) {
    std::vector<std::pair<HairColors, HairColors>> shown;
    // Empty slots and switched-off hairs are passed over, so a character without hair gives an
    // empty list and the callers' loops then check nothing for it.
    for (const auto* hair : scene.Find(root)->GetComponent<game::CharacterCustomizer>()->Hairs) {
        if (hair != nullptr && hair->Object().ActiveSelf()) {
            const platform::Material* drawn = hair->HairRenderer()->DrawnMaterial(0);
            const platform::Material* shared = hair->HairRenderer()->SharedMaterial().get();
            shown.push_back({{drawn->GetColor("_Color"), drawn->GetColor("_Emission")},
                             {shared->GetColor("_Color"), shared->GetColor("_Emission")}});
        }
    }
    return shown;
}

// One character of each kind is rolled ("a", an object entry, and "Guard", placed from a template);
// "b" and "Second Guard" share the hair material and are left alone.
TEST_F(RollLookTest, TheRolledHairColourIsDrawnAfterLoadingAndOnlyOnTheRolledCharacter) {
    const std::string text = R"({"objects": [)" + characters_test::EnemyObject("a", "[0, 0, 0]") + "," +
                             characters_test::EnemyObject("b", "[3, 0, 0]") +
                             R"(, {"template": "templates/Guard.json", "id": "g1", "position": [6, 0, 0]},
        {"template": "templates/Guard.json", "id": "g2", "name": "Second Guard", "position": [9, 0, 0]}]})";
    const auto original = folder.Write("original.json", text);
    // Taken from a file that is never rolled, so the expected colours don't depend on the program
    // under test. One pair can serve both characters only because the next line proves they agree.
    const HairColors rolled = CustomizedHairColors(original, "a");
    ASSERT_EQ(rolled, CustomizedHairColors(original, "Guard")) << "both list the same one colour";

    int guardsWithHair = 0;
    for (int seed = 0; seed < 6; ++seed) {
        const auto file = folder.Write("rolled" + std::to_string(seed) + ".json", text);
        // Naming the two objects limits the roll to them. "b" and "Second Guard" stay in the same
        // file as the controls.
        ASSERT_EQ(Roll(file.string(), {"--seed", std::to_string(seed), "a", "Guard"}).status, 0);
        testing_support::GameTestEngine world{characters_test::Assets};
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(2);
        const platform::Scene& scene = *world.engine->Scenes().ActiveScene();
        for (const char* character : {"a", "Guard"}) {
            for (const auto& [drawn, shared] : ShownHairs(scene, character)) {
                EXPECT_EQ(drawn, rolled) << character << " seed " << seed;
                // Also keeps the check above meaningful: if the shared material already had the
                // rolled colours, drawing it unchanged would pass as well.
                EXPECT_NE(shared, rolled) << "the shared material keeps its colours";
                // Only guards are counted. Without a count, seeds that leave the guard bald would
                // let the loop pass without having compared a single hair of a template-placed
                // character.
                guardsWithHair += std::string(character) == "Guard" ? 1 : 0;
            }
        }
        for (const char* character : {"b", "Second Guard"}) {
            for (const auto& [drawn, shared] : ShownHairs(scene, character)) {
                EXPECT_EQ(drawn, shared) << character << " seed " << seed;
            }
        }
    }
    EXPECT_GT(guardsWithHair, 0) << "some seed shows a guard's hair";
}

// An empty `text` is replaced by SceneText(), for cases where the scene is sound and only the
// named object is at fault.
struct BadCase {
    const char* name;
    const char* text;
    const char* object;  // a named object, or "" for all
};

// Takes the folder and Roll() from RollLookTest and only the parameter from WithParamInterface;
// TestWithParam would bring in a second `Test` base.
class RollLookRefusal : public RollLookTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RollLookRefusal, ReportsTheFileAndLeavesItUntouched) {
    const std::string text = std::string(GetParam().text).empty() ? SceneText() : GetParam().text;
    const auto file = folder.Write("scene.json", text);
    std::vector<std::string> more;
    // An empty name is left out rather than passed on, since it would reach the program as an
    // argument of its own.
    if (std::string(GetParam().object).size() > 0) {
        more.push_back(GetParam().object);
    }
    const auto outcome = Roll(file.string(), more);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(file.string()), std::string::npos) << outcome.err;
    // The text must match in full, so even a mere reformatting of a refused file would fail here.
    EXPECT_EQ(testing_support::ReadFile(file), text);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".roll-look.tmp"));
}

// The cases fail at different stages: text that doesn't parse, a component type that doesn't
// exist, and a valid scene whose named object has nothing to roll.
INSTANTIATE_TEST_SUITE_P(
    Files, RollLookRefusal,
    ::testing::Values(BadCase{"NotJson", "{\"objects\": [", ""},
                      BadCase{"UnknownType", R"({"objects": [{"components": [{"type": "Nope"}]}]})", ""},
                      BadCase{"ObjectWithoutCustomizer", "", "Crate"}),
    testing_support::CaseName());

// The last check makes sure that a failed read doesn't leave a new file under the missing name.
TEST_F(RollLookTest, AMissingFileIsReportedByName) {
    const auto outcome = Roll((folder.Path() / "absent.json").string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("absent.json"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "absent.json"));
}

}  // namespace
