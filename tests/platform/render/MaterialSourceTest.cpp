/*
 * Checks renderers that draw from another renderer's palette instead of materials of their own.
 * SetUp writes three material files and a scene made by Bodies, then loads it; the tests reach an
 * object by its path through Get and compare the colour that Drawn reports. Two tests change only
 * the palette and expect its limbs to follow, so a limb must not go on with a material it took at
 * load. The last test loads a scene with a negative slot and expects an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/TestEngine.h"

namespace {

using platform::Color;
using platform::MeshRenderer;
using platform::SkinnedMeshRenderer;
using testing_support::TemporaryFolder;
using testing_support::TestEngine;

const Color Blue{0.1f, 0.2f, 0.9f, 1.0f};
const Color Tan{0.9f, 0.7f, 0.5f, 1.0f};
const Color Green{0.1f, 0.8f, 0.2f, 1.0f};

// The alpha is written as 1 whatever `color` holds, so a colour with another alpha would not read
// back equal. to_string gives six decimals, enough for these values: 0.1f becomes 0.100000.
std::string MaterialFile(const Color& color) {
    return R"({"colors": {"_Color": [)" + std::to_string(color.r) + ", " + std::to_string(color.g) + ", " +
           std::to_string(color.b) + ", 1]}}";
}

// Two bodies, each a palette (shirt, skin) with a sleeve and a hand that draw its slots; both
// palettes name the same material assets. A third palette holds a green skin to swap in.
std::string Bodies() {
    // `id` serves as both name and id, and the limbs name the palette as
    // "#first:SkinnedMeshRenderer". Sleeve gives no slot and is expected to draw slot 0, the
    // shirt; Hand names slot 1, the skin.
    auto body = [](const std::string& id) {
        return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "components": [
                   {"type": "SkinnedMeshRenderer",
                    "_materials": ["materials/Shirt.json", "materials/Skin.json"]}],
                   "children": [
                     {"name": "Sleeve", "components": [{"type": "MeshRenderer", "_mesh": "Capsule",
                       "_materialSource": "#)" +
               id + R"(:SkinnedMeshRenderer"}]},
                     {"name": "Hand", "components": [{"type": "MeshRenderer", "_mesh": "Sphere",
                       "_materialSource": "#)" +
               id + R"(:SkinnedMeshRenderer", "_materialSlot": 1}]}]})";
    };
    return R"({"objects": [)" + body("first") + ", " + body("second") + R"(,
        {"name": "Green", "components": [{"type": "SkinnedMeshRenderer",
          "_materials": ["materials/Shirt.json", "materials/Green.json"]}]}]})";
}

class MaterialSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.Write("materials/Shirt.json", MaterialFile(Blue));
        assets.Write("materials/Skin.json", MaterialFile(Tan));
        assets.Write("materials/Green.json", MaterialFile(Green));
        const auto scene = assets.Write("scenes/Bodies.json", Bodies());
        platform::LoadErrors errors;
        // A fatal failure here keeps the test body from running on a scene that did not load.
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(scene, errors)) << errors.Format();
    }

    template <class T>
    T& Get(const std::string& path) {
        platform::SceneObject* object = world.engine->Scenes().ActiveScene()->Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->GetComponent<T>();
    }
    Color Drawn(const std::string& path) {
        const platform::Material* material = Get<MeshRenderer>(path).DrawnMaterial(0);
        EXPECT_NE(material, nullptr) << path;
        return material != nullptr ? material->GetColor("_Color") : Color::Clear();
    }

    TemporaryFolder assets;
    // Built from the folder's path, so it must stay declared after `assets`; it is then also
    // destroyed before the folder.
    TestEngine world{assets.Path()};
};

TEST_F(MaterialSourceTest, EachLimbDrawsItsSlotOfTheSourcePalette) {
    EXPECT_EQ(Get<MeshRenderer>("first/Sleeve").MaterialCount(), 1u);
    EXPECT_EQ(Drawn("first/Sleeve"), Blue);
    EXPECT_EQ(Drawn("first/Hand"), Tan);
    // Hand draws palette slot 1, yet that is its own slot 0; index 1 here does not reach into the
    // palette.
    EXPECT_EQ(Get<MeshRenderer>("first/Hand").DrawnMaterial(1), nullptr)
        << "a sourced renderer draws one slot";
}

TEST_F(MaterialSourceTest, EditingThePalettesOwnCopiesRecoloursItsLimbsAndNoOtherBody) {
    // Materials() gives the body's own copies, so the shared assets, which `second` also uses,
    // keep their colours.
    for (platform::Material* own : Get<SkinnedMeshRenderer>("first").Materials()) {
        own->SetColor("_Color", Color{0.3f, 0.3f, 0.3f, 1.0f});
    }
    EXPECT_EQ(Drawn("first/Sleeve"), (Color{0.3f, 0.3f, 0.3f, 1.0f}));
    EXPECT_EQ(Drawn("first/Hand"), (Color{0.3f, 0.3f, 0.3f, 1.0f}));
    EXPECT_EQ(Drawn("second/Sleeve"), Blue);
    EXPECT_EQ(Drawn("second/Hand"), Tan);
}

TEST_F(MaterialSourceTest, SwappingThePalettesMaterialsRecoloursItsLimbs) {
    auto& first = Get<SkinnedMeshRenderer>("first");
    // Slot 0 is Shirt.json in both palettes and stays Blue; slot 1 goes from Skin.json to
    // Green.json, so only the hand changes.
    first.SetSharedMaterials(Get<SkinnedMeshRenderer>("Green").SharedMaterials());
    EXPECT_EQ(Drawn("first/Sleeve"), Blue);
    EXPECT_EQ(Drawn("first/Hand"), Green);
    EXPECT_EQ(Drawn("second/Hand"), Tan);
}

TEST_F(MaterialSourceTest, ASlotBeyondThePaletteDrawsNoMaterial) {
    auto& hand = Get<MeshRenderer>("first/Hand");
    // The palette has slots 0 and 1, so 2 is the first beyond it.
    hand.SetMaterialSource(&Get<SkinnedMeshRenderer>("first"), 2);
    EXPECT_EQ(hand.DrawnMaterial(0), nullptr);
}

TEST(MaterialSourceAuthoring, ANegativeSlotIsRefusedWithTheFileAndThePlace) {
    TemporaryFolder assets;
    const auto scene = assets.Write("scenes/One.json", R"({"objects": [{"name": "Limb", "components": [
        {"type": "MeshRenderer", "_mesh": "Box", "_materialSlot": -1}]}]})");
    TestEngine world(assets.Path());
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(scene, errors));
    EXPECT_NE(errors.Format().find("scenes/One.json: /objects/0/components/0/_materialSlot"),
              std::string::npos)
        << errors.Format();
}

}  // namespace
