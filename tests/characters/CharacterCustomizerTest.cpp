/*
 * Builds one character from JSON, lets each test replace fields of its customizer, and checks how
 * hair, weapons, face and death colours respond. Load has to run first, because it creates the
 * scene that the Hair and Weapon helpers search. Tests of the random look seed the engine's
 * generator so that a roll can be repeated or compared with a second generator. The last test
 * expects loading itself to fail and so works without the fixture, on an engine of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "characters/CharacterCustomizer.h"
#include "characters/CharacterScene.h"
#include "characters/CustomizeHair.h"
#include "characters/CustomizeWeapon.h"
#include "characters/Enemy.h"
#include "platform/anim/AnimationController.h"
#include "platform/io/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/GameTestEngine.h"
#include "weapons/BulletFiring.h"

namespace {

// The component's JSON with the given fields added or replaced.
std::string WithFields(const std::string& component, const std::string& fields) {
    // The update works on top-level keys and replaces a value whole: "Hairs": [null] removes the
    // common list rather than adding to it. `fields` comes without outer braces, and malformed
    // JSON makes the parse throw.
    nlohmann::json merged = nlohmann::json::parse(component);
    merged.update(nlohmann::json::parse("{" + fields + "}"));
    return merged.dump();
}

// A character with two hair styles, an empty hair entry when asked, two hand weapons (the rifle
// shown) and the common look. `fields` adds to or replaces the customizer's fields.
std::string Character(const std::string& fields) {
    // The references of the form "#g/Child:Type" resolve through the id "g", so it must match the
    // one given to the two shared helpers. Curls and Pistol start inactive, which leaves Hair and
    // Rifle as the parts shown until a test changes them.
    return R"({"name": "Guy", "id": "g", "components": [
        {"type": "Enemy", "_customizer": "#g:CharacterCustomizer"},
        )" +
           WithFields(characters_test::Customizer("g"), fields) + R"(,
        {"type": "AnimationController", "_animationSet": "animations/Rifle.json"}],
      "children": [)" +
           characters_test::LookChildren("g") + R"(,
        {"name": "Curls", "active": false, "components": [
            {"type": "MeshRenderer", "_mesh": "Sphere", "_materials": ["materials/Hair.json"]},
            {"type": "CustomizeHair", "_meshRenderer": "#g/Curls:MeshRenderer", "_defaultMaterial": "materials/Hair.json"}]},
        {"name": "Rifle", "components": [{"type": "BulletFiring"},
            {"type": "CustomizeWeapon", "_appropriateController": "animations/Rifle.json", "_fireSystem": "#g/Rifle:BulletFiring"}]},
        {"name": "Pistol", "active": false, "components": [{"type": "BulletFiring"},
            {"type": "CustomizeWeapon", "_appropriateController": "animations/Pistol.json", "_fireSystem": "#g/Pistol:BulletFiring"}]}]})";
}

class CharacterCustomizerTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world{characters_test::Assets};
    // Null until Load.
    platform::Scene* scene = nullptr;

    // The default argument lists both weapons. A test that passes its own fields gives up that
    // default and has to name the weapons again if it needs them.
    game::CharacterCustomizer& Load(
        const std::string& fields =
            R"("Weapons": ["#g/Rifle:CustomizeWeapon", "#g/Pistol:CustomizeWeapon"])") {
        scene = &world.LoadObjects(Character(fields));
        return *scene->Find("Guy")->GetComponent<game::CharacterCustomizer>();
    }
    // Finds a style by its object's name under the character, shown or hidden, regardless of
    // whether the customizer lists it.
    game::CustomizeHair& Hair(const std::string& name) const {
        return *scene->Find("Guy/" + name)->GetComponent<game::CustomizeHair>();
    }
    game::CustomizeWeapon& Weapon(const std::string& name) const {
        return *scene->Find("Guy/" + name)->GetComponent<game::CustomizeWeapon>();
    }
};

TEST_F(CharacterCustomizerTest, AHairListOfOneEmptyEntryLeavesTheCharacterBaldAndDrawsNoColour) {
    // The other three rolls are switched off so that only the hair can draw random numbers.
    game::CharacterCustomizer& customizer = Load(R"("Hairs": [null], "RandomizeAccessories": false,
        "RandomizeWeapon": false, "RandomizeSkins": false)");
    world.engine->GetRandom().Seed(7);
    customizer.RandomizeCharacter();

    EXPECT_EQ(customizer.GetCurrentHairMaterial(), nullptr);
    // A second generator with the same seed repeats the draws that are expected. If the customizer
    // had drawn once more or once less, the two would be out of step, and the next number from the
    // wide range would almost surely differ.
    platform::Random expected;
    expected.Seed(7);
    expected.Range(0, 1);  // the hair pick, and no colour pick after it
    EXPECT_EQ(world.engine->GetRandom().Range(0, 1000000), expected.Range(0, 1000000));
}

TEST_F(CharacterCustomizerTest, AReenabledHairStyleStartsInItsDefaultColourAgain) {
    Load();
    // Differs from the default in every channel, so any part of it that survived the restart would
    // be noticed.
    Hair("Hair").SetColor({0.1f, 0.2f, 0.9f, 1.0f}, false);
    Hair("Hair").DisableItem();
    Hair("Hair").EnableItem();
    const platform::Color color = Hair("Hair").CurrentMaterial()->GetColor("_Color");
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    EXPECT_FLOAT_EQ(color.g, 0.25f);
    EXPECT_FLOAT_EQ(color.b, 0.25f);
}

TEST_F(CharacterCustomizerTest, HairEmissionGlowsAtFiveTimesItsColourOnEveryStyle) {
    // The null entry between the styles must be passed over, and Curls is hidden yet still has to
    // get the colour.
    game::CharacterCustomizer& customizer =
        Load(R"("Hairs": ["#g/Hair:CustomizeHair", null, "#g/Curls:CustomizeHair"])");
    customizer.SetHairColor({0.1f, 0.2f, 0.05f, 0.7f}, true);
    for (const char* style : {"Hair", "Curls"}) {
        const platform::Color emission = Hair(style).CurrentMaterial()->GetColor("_Emission");
        // 5 × 0.1, 5 × 0.2 and 5 × 0.05. Alpha isn't scaled: the given 0.7 ends as 1.
        EXPECT_NEAR(emission.r, 0.5f, 1e-6f) << style;
        EXPECT_NEAR(emission.g, 1.0f, 1e-6f) << style;
        EXPECT_NEAR(emission.b, 0.25f, 1e-6f) << style;
        EXPECT_FLOAT_EQ(emission.a, 1.0f) << style;
    }
}

TEST_F(CharacterCustomizerTest, SetWeaponSwapsTheShownWeaponItsAnimationsAndFiringSystem) {
    game::CharacterCustomizer& customizer = Load();
    // A single call has to change four things together: hide the old weapon, show the new one,
    // switch the animation set and repoint the firing system.
    customizer.SetWeapon(Weapon("Pistol"));
    EXPECT_FALSE(scene->Find("Guy/Rifle")->ActiveSelf());
    EXPECT_TRUE(scene->Find("Guy/Pistol")->ActiveSelf());
    EXPECT_EQ(customizer.CharacterAnimator->GetAnimationSet()->AssetName(), "animations/Pistol.json");
    EXPECT_EQ(customizer.FiringSystem, scene->Find("Guy/Pistol")->GetComponent<game::BulletFiring>());
}

TEST_F(CharacterCustomizerTest, WithoutAnAnimatorSetWeaponLeavesTheWeaponsAsTheyWere) {
    // The weapons are listed again because these fields replace the default ones; the null then
    // takes the animator away.
    game::CharacterCustomizer& customizer = Load(
        R"("Weapons": ["#g/Rifle:CustomizeWeapon", "#g/Pistol:CustomizeWeapon"], "CharacterAnimator": null)");
    customizer.SetWeapon(Weapon("Pistol"));
    // The swap is all or nothing: with no animator to receive the new animations, neither the
    // visibility of the weapons nor the firing system changes.
    EXPECT_TRUE(scene->Find("Guy/Rifle")->ActiveSelf());
    EXPECT_FALSE(scene->Find("Guy/Pistol")->ActiveSelf());
    EXPECT_EQ(customizer.FiringSystem, nullptr);
}

TEST_F(CharacterCustomizerTest, SetDeathFaceLeavesAFaceThatNoSkinListsUnchanged) {
    game::CharacterCustomizer& customizer = Load();
    auto* face = scene->Find("Guy/Face")->GetComponent<platform::MeshRenderer>();
    platform::LoadErrors errors;
    // Puts on a face that belongs to none of the listed skins, so there is no death face to match
    // it with and the call must keep what is shown.
    face->SetSharedMaterial(
        world.engine->Assets().Load<platform::Material>("materials/FaceOther.json", errors));
    customizer.SetDeathFace();
    EXPECT_EQ(face->SharedMaterial()->AssetName(), "materials/FaceOther.json");
}

TEST_F(CharacterCustomizerTest, ABaldCharacterHasNoHairMaterialAndItsDeathGreysOnlyTheBody) {
    game::CharacterCustomizer& customizer = Load();
    // Hiding the only style shown is enough to make the character bald; the customizer then has no
    // current hair material to give.
    Hair("Hair").DisableItem();
    EXPECT_EQ(customizer.GetCurrentHairMaterial(), nullptr);

    scene->Find("Guy")->GetComponent<game::Enemy>()->Die();
    EXPECT_FLOAT_EQ(customizer.SkinRenderer->DrawnMaterial(1)->GetColor("_Color").r, 0.3f);
    // Read from the hair component itself, as the customizer returns null for a bald character.
    // Red still at the default 0.5 shows that the death didn't reach the hidden style.
    const platform::Color hair = Hair("Hair").CurrentMaterial()->GetColor("_Color");
    EXPECT_FLOAT_EQ(hair.r, 0.5f) << "the hidden hair keeps its colour";
}

TEST_F(CharacterCustomizerTest, ARolledLookShowsOneOfEachPartAndTheChosenWeaponsFiringSystem) {
    game::CharacterCustomizer& customizer =
        Load(R"("Hairs": ["#g/Hair:CustomizeHair", "#g/Curls:CustomizeHair"],
        "Weapons": ["#g/Rifle:CustomizeWeapon", "#g/Pistol:CustomizeWeapon"])");
    // The same character is rolled eight times without a reload, so each roll must also hide what
    // the roll before it had shown.
    for (int seed = 0; seed < 8; ++seed) {
        world.engine->GetRandom().Seed(seed);
        customizer.RandomizeCharacter();
        const bool hair = scene->Find("Guy/Hair")->ActiveSelf();
        // Two flags that differ mean that exactly one is set, which rules out both styles and none
        // at once.
        EXPECT_NE(hair, scene->Find("Guy/Curls")->ActiveSelf()) << "exactly one hair style, seed " << seed;
        const bool rifle = scene->Find("Guy/Rifle")->ActiveSelf();
        EXPECT_NE(rifle, scene->Find("Guy/Pistol")->ActiveSelf()) << "exactly one weapon, seed " << seed;
        // The firing system must follow the weapon that is shown, whichever of the two the seed
        // picked.
        EXPECT_EQ(customizer.FiringSystem,
                  scene->Find(rifle ? "Guy/Rifle" : "Guy/Pistol")->GetComponent<game::BulletFiring>());
        // Only one colour is listed, so its green of 0.2 is expected for every seed.
        const platform::Color color = customizer.GetCurrentHairMaterial()->GetColor("_Color");
        EXPECT_FLOAT_EQ(color.g, 0.2f) << "the one listed hair colour";
        EXPECT_EQ(customizer.SkinRenderer->GetMesh().Shape(), platform::MeshShape::Box)
            << "the one skin's mesh";
    }
}

// Uses a plain TEST because the fixture's Load expects a scene that loads, and here the file must
// be refused.
TEST(CharacterCustomizerRules, RefusesRandomHairColoursWithoutAColourList) {
    testing_support::GameTestEngine world{characters_test::Assets};
    // The customizer has a hair list but no "HairColors", and nothing in it switches the random
    // colours off.
    const auto path =
        world.folder.Write("Bare.json", R"({"objects": [{"name": "Guy", "id": "g", "components": [
        {"type": "CharacterCustomizer", "Hairs": [null]}]}]})");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(path, errors));
    // The message has to name the field, so that whoever wrote the scene file can find what is
    // missing.
    EXPECT_NE(errors.Format().find("HairColors"), std::string::npos) << errors.Format();
}

}  // namespace
