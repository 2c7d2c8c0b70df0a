/*
 * Loads a small scene of two enemies and a hostage made from the character templates and checks
 * that the parts the templates wire together work as a whole: look lists, limb palettes, emotes
 * and weapons. The fixture loads the scene while it is constructed, and tests reach objects by
 * path from its root. Colours are read from the materials the renderers really draw, so a broken
 * link between limb and palette shows up as a wrong colour. The submachine gun cases load a second
 * scene and repoint the fixture at it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "characters/CharacterCustomizer.h"
#include "characters/CustomizeHair.h"
#include "characters/CustomizeSkin.h"
#include "characters/CustomizeWeapon.h"
#include "characters/Enemy.h"
#include "characters/Hostage.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/FiringSystem.h"

namespace {

using platform::Color;
using platform::Vec3;
using testing_support::GameTestEngine;

// Relative to a character's root, so users put the character's name and a slash in front.
const std::string Head = "Body/Pelvis/Spine/Chest/Head";

// The object under which the hand weapons hang, next to each other, as "Pistol" and "Submachine
// Gun".
const std::string Item = "Body/Pelvis/Spine/Chest/UpperArmR/LowerArmR/Item";

// The placement overrides that hand enemy "A" its submachine gun in place of the pistol, as a rolled
// look stores them.
std::string SubmachineGun() {
    // Starts with a comma because it is spliced in behind the enemy's position field. The id "a"
    // is what "#a/" in the FiringSystem reference resolves against. Switching the weapon objects
    // isn't enough: the customizer's FiringSystem has to be repointed too, or it would still name
    // the hidden pistol's.
    return R"(, "id": "a", "overrides": {
        ")" +
           Item + R"(/Pistol": {"active": false}, ")" + Item + R"(/Submachine Gun": {"active": true},
        ":CharacterCustomizer": {"FiringSystem": "#a/)" +
           Item + R"(/Submachine Gun:BulletFiring"}})";
}

// A floor, the event hub and the pools, a main camera behind and above, two enemies of the template
// side by side facing +z and a hostage between them; `enemyA` adds to the first enemy's placement.
std::string Cast(const std::string& enemyA = "") {
    // Gives a list of objects without enclosing brackets. `enemyA` lands just before the closing
    // brace of A's placement, so it has to be empty or begin with a comma.
    return R"(
        {"template": "templates/EventHub.json"},
        {"template": "templates/Pools.json"},
        {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "BoxCollider"}]},
        {"name": "Main Camera", "position": [4, 3, -6], "components": [{"type": "Camera", "_mainCamera": true}]},
        {"template": "templates/Enemy.json", "name": "A", "position": [-2, 0, 0])" +
           enemyA + R"(},
        {"template": "templates/Enemy.json", "name": "B", "position": [2, 0, 0]},
        {"template": "templates/Hostage.json", "name": "H", "position": [0, 0, 0]})";
}

class CastTemplatesTest : public ::testing::Test {
protected:
    // ASSERT can't be used in a function that returns a value, so a missing path is reported with
    // EXPECT. The path has to exist, as the pointer is dereferenced next.
    platform::SceneObject& Find(const std::string& path) const {
        platform::SceneObject* object = scene->Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // The drawn "_Color" of every limb of a character that draws its body palette, by path.
    std::map<std::string, Color> LimbColors(const std::string& character) const {
        std::map<std::string, Color> colors;
        CollectLimbs(Find(character), colors);
        return colors;
    }
    // The drawn "_Color" of the character's short hair, the template's default style.
    Color HairColor(const std::string& character) const {
        return Find(character + "/" + Head + "/Hair/Short")
            .GetComponent<game::CustomizeHair>()
            ->CurrentMaterial()
            ->GetColor("_Color");
    }
    // Walks the object and all its descendants, parents first. Only renderers with a material
    // source count as limbs; those that draw materials of their own are passed over, which is how
    // hair stays out of the map.
    static void CollectLimbs(platform::SceneObject& object, std::map<std::string, Color>& colors) {
        const auto* renderer = object.GetComponent<platform::MeshRenderer>();
        if (renderer != nullptr && renderer->MaterialSource() != nullptr) {
            const platform::Material* material = renderer->DrawnMaterial(0);
            EXPECT_NE(material, nullptr) << object.Path();
            // A limb without a material still gets an entry, as a clear colour, so the number of
            // limbs stays right and the walk goes on after the failure is noted.
            colors[object.Path()] = material != nullptr ? material->GetColor("_Color") : Color::Clear();
        }
        for (platform::Transform* child : object.GetTransform().Children()) {
            CollectLimbs(child->Object(), colors);
        }
    }

    // Declared before `scene`, whose initialiser already uses it.
    GameTestEngine world;
    // A pointer rather than a reference, so that a test can load another cast and have Find search
    // that one.
    platform::Scene* scene = &world.LoadObjects(Cast());
};

TEST_F(CastTemplatesTest, EveryLookPartTheCustomizersListIsThere) {
    for (const std::string character : {"A", "H"}) {
        SCOPED_TRACE(character);
        const auto& look = *Find(character).GetComponent<game::CharacterCustomizer>();
        // The size checks are assertions because the lines after them index into the lists.
        ASSERT_EQ(look.Hairs.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(look.Hairs[i], nullptr) << "hair style " << i;
        }
        EXPECT_EQ(look.Hairs[3], nullptr) << "the last entry goes bald";
        EXPECT_GE(look.HairColors.size(), 3u);
        ASSERT_EQ(look.Accessories.size(), 3u);
        EXPECT_NE(look.Accessories[0], nullptr);
        EXPECT_NE(look.Accessories[1], nullptr);
        ASSERT_EQ(look.Skins.size(), 3u);
        for (const game::CustomizeSkin* skin : look.Skins) {
            ASSERT_NE(skin, nullptr);
            EXPECT_NE(skin->FaceMaterial(), nullptr);
            EXPECT_NE(skin->DeathFaceMaterial(), nullptr);
        }
        EXPECT_NE(look.SkinRenderer, nullptr);
        EXPECT_NE(look.FaceRenderer, nullptr);
        EXPECT_NE(look.CharacterAnimator, nullptr);
    }
    // The weapon links are checked on an enemy only, since the hostage's list is empty.
    const auto& enemy = *Find("A").GetComponent<game::CharacterCustomizer>();
    ASSERT_EQ(enemy.Weapons.size(), 2u);
    for (const game::CustomizeWeapon* weapon : enemy.Weapons) {
        ASSERT_NE(weapon, nullptr);
        EXPECT_NE(weapon->AppropriateController(), nullptr);
        ASSERT_NE(weapon->FiringSystem(), nullptr);
        EXPECT_NE(weapon->FiringSystem()->Launcher(), nullptr);
        EXPECT_NE(weapon->Aim(), nullptr);
    }
    // The template starts with its first weapon, the pistol, in use.
    EXPECT_EQ(enemy.FiringSystem, enemy.Weapons[0]->FiringSystem());
    EXPECT_TRUE(Find("H").GetComponent<game::CharacterCustomizer>()->Weapons.empty());
    // The hostage still carries the pistol object, so the check is that its own active flag is
    // off, not that the object is absent.
    EXPECT_FALSE(Find("H/Body/Pelvis/Spine/Chest/UpperArmR/LowerArmR/Item/Pistol").ActiveSelf())
        << "a hostage holds no weapon";
}

TEST_F(CastTemplatesTest, ADeadEnemyGreysEveryLimbAndItsHairWhileTheOtherKeepsItsColours) {
    // Both maps are taken before the death. B comes from the same template, so a grey written into
    // a material that the two share would change B as well.
    const std::map<std::string, Color> before = LimbColors("A");
    const std::map<std::string, Color> other = LimbColors("B");
    // Pelvis, belly, chest, torso, neck, skull, nose, two upper and lower arms and hands, two thighs,
    // shins and feet.
    ASSERT_EQ(before.size(), 19u) << "every limb draws a slot of the body palette";
    const Color hairBefore = HairColor("B");

    Find("A").GetComponent<game::Enemy>()->Die();

    for (const auto& [path, color] : LimbColors("A")) {
        const Color was = before.at(path);
        // The weights add up to 0.9, so the grey is darker than a plain average: white becomes 0.9
        // and (0.5, 0.25, 0.25) becomes 0.3. Alpha ends at 1.
        const float g = 0.3f * was.r + 0.3f * was.g + 0.3f * was.b;
        EXPECT_EQ(color, (Color{g, g, g, 1.0f})) << path;
    }
    EXPECT_EQ(LimbColors("B"), other);
    const Color deadHair = HairColor("A");
    // For the hair only equal channels are required, which makes it grey without fixing how bright
    // it is.
    EXPECT_EQ(deadHair.r, deadHair.g);
    EXPECT_EQ(deadHair.g, deadHair.b);
    EXPECT_EQ(HairColor("B"), hairBefore);
}

struct SkinCase {
    const char* name;
    int skin;  // index in the customizer's Skins
};

// Joins the loaded cast with a parameter, so that each skin is tried on a freshly loaded enemy.
class CastSkins : public CastTemplatesTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(CastSkins, ASkinSwapRecoloursTheWholeBodyAndTheFace) {
    auto& look = *Find("A").GetComponent<game::CharacterCustomizer>();
    const game::CustomizeSkin& skin = *look.Skins.at(static_cast<std::size_t>(GetParam().skin));
    look.SetSkin(skin);
    const std::vector<std::shared_ptr<const platform::Material>>& palette =
        look.SkinRenderer->SharedMaterials();
    // Each limb's slot is an index into this list, so its size is settled before the loop.
    ASSERT_EQ(palette.size(), 4u);
    for (const auto& [path, color] : LimbColors("A")) {
        const auto* limb = Find(path).GetComponent<platform::MeshRenderer>();
        // A limb has one material of its own to draw, index 0, which comes from the body's palette
        // at the limb's slot: a limb with slot 2 must show the colour of entry 2.
        EXPECT_EQ(color, palette.at(static_cast<std::size_t>(limb->MaterialSlot()))->GetColor("_Color"))
            << path;
    }
    EXPECT_EQ(look.FaceRenderer->SharedMaterial(), skin.FaceMaterial());
    EXPECT_EQ(look.FaceMesh->GetMesh().Shape(), platform::MeshShape::Quad) << "the face keeps a mesh to draw";

    // Comes after SetSkin on purpose: the death face expected here is the one belonging to the
    // skin just put on.
    look.SetDeathFace();
    EXPECT_EQ(look.FaceRenderer->SharedMaterial(), skin.DeathFaceMaterial());
}

INSTANTIATE_TEST_SUITE_P(EnemyTemplate, CastSkins,
                         ::testing::Values(SkinCase{"RedShirt", 0}, SkinCase{"BlackShirt", 1},
                                           SkinCase{"OliveShirt", 2}),
                         testing_support::CaseName());

TEST_F(CastTemplatesTest, TheHostagesHelpEmoteFacesTheCameraAndGivesWayToTheHappyOneWhenSaved) {
    // Half a second at 60 frames a second, for the emote to pop in and turn to the camera.
    world.Frames(30);
    platform::SceneObject& help = Find("H/Help");
    const Vec3 toCamera =
        glm::normalize(Find("Main Camera").GetTransform().Position() - help.GetTransform().Position());
    // The cosine of the angle between the two directions; 0.999 allows about 2.6 degrees.
    EXPECT_GT(glm::dot(help.GetTransform().Forward(), toCamera), 0.999f)
        << "the picture's face looks at the camera";
    EXPECT_NEAR(help.GetTransform().LocalScale().x, 1.0f, 0.1f) << "popped in";

    Find("H").GetComponent<game::Hostage>()->CallSavedReaction();
    // One second has to cover the help emote popping out and the happy one reaching full size.
    world.Frames(60);
    EXPECT_FALSE(help.ActiveSelf()) << "the help emote popped out";
    platform::SceneObject& happy = Find("H/Happy");
    EXPECT_TRUE(happy.ActiveSelf());
    EXPECT_NEAR(happy.GetTransform().LocalScale().x, 1.0f, 0.1f);
}

struct ReturnFireCase {
    const char* name;
    // World position to which enemy B is moved before A is told about it.
    Vec3 targetPlace;
    bool submachineGun;  // else the pistol
};

class CastReturnFire : public CastTemplatesTest, public ::testing::WithParamInterface<ReturnFireCase> {};

// As the attack controller does: the enemy is told of its target, aims, and later fires its shot at
// the target's body, with the pistol or the submachine gun.
TEST_P(CastReturnFire, AnEnemyTurnsToItsTargetAndItsShotKillsItWhileSparingItself) {
    const auto& [name, place, submachineGun] = GetParam();
    if (submachineGun) {
        // Has to come before the first Find, since references taken from the earlier scene would
        // belong to other characters.
        scene = &world.LoadObjects(Cast(SubmachineGun()));
    }
    const auto& look = *Find("A").GetComponent<game::CharacterCustomizer>();
    // Confirms that the overrides took hold. Without it a submachine gun case could pass while
    // firing the pistol. Entry 0 is the pistol, entry 1 the submachine gun.
    ASSERT_EQ(look.FiringSystem, look.Weapons.at(submachineGun ? 1 : 0)->FiringSystem());
    auto& shooter = *Find("A").GetComponent<game::Enemy>();
    platform::SceneObject& targetObject = Find("B");
    targetObject.GetTransform().SetPosition(place);
    // The order counts: the target is named first, then the firefight begins, and the frames that
    // follow give the enemy time to turn and aim before the shot. For the cases behind it that is
    // more than a quarter turn.
    shooter.CallReaction(&targetObject);
    shooter.CallFirefight();
    world.Frames(60);
    // The shot leaves the muzzle toward the point it is given: the target's chest, as the return
    // fire aims at the middle of a body rather than at its feet.
    shooter.CallShoot(Find("B/Body/Pelvis/Spine/Chest").GetTransform().Position());
    auto& target = *targetObject.GetComponent<game::Enemy>();
    // Steps one frame at a time and stops at the hit. A shot that misses ends the loop after 60
    // frames, and the check below then fails instead of the test hanging.
    for (int frame = 0; frame < 60 && !target.IsDead(); ++frame) {
        world.Frames(1);
    }
    EXPECT_TRUE(target.IsDead());
    EXPECT_FALSE(shooter.IsDead());
}

// A stands at (-2, 0, 0) facing +z: targets straight ahead, off to one side, and behind it.
INSTANTIATE_TEST_SUITE_P(EnemyTemplate, CastReturnFire,
                         ::testing::Values(ReturnFireCase{"PistolAhead", {-2.0f, 0.0f, 8.0f}, false},
                                           ReturnFireCase{"PistolAside", {4.0f, 0.0f, 6.0f}, false},
                                           ReturnFireCase{"PistolBehind", {-5.0f, 0.0f, -5.0f}, false},
                                           ReturnFireCase{"SubmachineGunAhead", {-2.0f, 0.0f, 8.0f}, true},
                                           ReturnFireCase{"SubmachineGunAside", {4.0f, 0.0f, 6.0f}, true},
                                           ReturnFireCase{"SubmachineGunBehind", {-5.0f, 0.0f, -5.0f}, true}),
                         testing_support::CaseName());

}  // namespace
