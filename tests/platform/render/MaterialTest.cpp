/*
 * Checks how materials load from JSON and how renderers share them. The asset tests read a fixture
 * file and then a series of broken ones, matching a piece of each error message.
 * RendererMaterialTest gives two renderers the same loaded material and follows what each draws:
 * the shared one until Material() or Materials() is called, its own copy afterwards, and the
 * shared one again once that slot is set anew.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestEngine.h"

namespace {

using platform::Color;
using platform::Material;
using platform::MeshRenderer;
using testing_support::TemporaryFolder;
using testing_support::TestEngine;

// The macro must be a string literal, as the compiler joins it to the text after it.
const std::string RenderFixtures = STILLSHOT_TEST_FIXTURES "/render";

TEST(MaterialAsset, ReadsNamedColoursAndItsTexture) {
    TestEngine world(RenderFixtures);
    platform::LoadErrors errors;
    const auto skin = world.engine->Assets().Load<Material>("materials/Skin.json", errors);
    ASSERT_NE(skin, nullptr) << errors.Format();
    EXPECT_TRUE(skin->HasProperty("_Color"));
    EXPECT_TRUE(skin->HasProperty("_Emission"));
    EXPECT_FALSE(skin->HasProperty("_color"));
    EXPECT_EQ(skin->GetColor("_Color"), (Color{0.8f, 0.2f, 0.2f, 1.0f}));
    // Each part is a byte divided by 255: 0x33 is 51, and 51 / 255 is 0.2.
    EXPECT_EQ(skin->GetColor("_Emission"), (Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}));
    // A missing property reads as Clear rather than failing, so only HasProperty tells it from a
    // colour that really is clear.
    EXPECT_EQ(skin->GetColor("_Missing"), Color::Clear());
    ASSERT_NE(skin->Texture(), nullptr);
    EXPECT_EQ(skin->Texture()->Width(), 2);
}

TEST(MaterialAsset, BadFilesAreRefusedWithTheFileAndThePlace) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Between the file name and the message stands the path to the faulty value within the JSON. A
    // fault at the root has no such path, and for text that does not parse just the file name is
    // expected.
    const Case cases[] = {
        {R"({"colors": {"_Color": [1, 0]}})", "materials/Bad.json: /colors/_Color: expected a colour"},
        {R"({"colors": {"_Color": "#XYZ"}})", "materials/Bad.json: /colors/_Color: expected a colour like"},
        {R"({"colors": [1, 1, 1]})", "materials/Bad.json: /colors: expected an object of colour properties"},
        {R"({"colours": {}})", "materials/Bad.json: /colours: unknown key 'colours'"},
        {R"({"texture": "pictures/None.png"})", "materials/Bad.json: /texture: cannot load a picture"},
        {R"([1, 2])", "materials/Bad.json: a material file is an object"},
        {R"({"colors": )", "materials/Bad.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TemporaryFolder assets;
        assets.Write("materials/Bad.json", c.text);
        platform::AssetLibrary library(assets.Path());
        platform::LoadErrors errors;
        EXPECT_EQ(library.Load<Material>("materials/Bad.json", errors), nullptr);
        EXPECT_NE(errors.Format().find(c.expected), std::string::npos) << errors.Format();
    }
}

class RendererMaterialTest : public ::testing::Test {
protected:
    // The members below are initialised in the order they stand and build on each other: Load
    // needs `world`, and Renderer needs both `world` and `skin`. Moving one up would use a member
    // before it is constructed.
    TestEngine world{RenderFixtures};
    std::shared_ptr<const Material> skin = Load("materials/Skin.json");
    MeshRenderer& first = Renderer("First");
    MeshRenderer& second = Renderer("Second");

    std::shared_ptr<const Material> Load(const std::string& name) {
        platform::LoadErrors errors;
        auto material = world.engine->Assets().Load<Material>(name, errors);
        EXPECT_NE(material, nullptr) << errors.Format();
        return material;
    }
    MeshRenderer& Renderer(const std::string& name) {
        MeshRenderer& renderer = world.Create(name).AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(skin);
        return renderer;
    }
};

TEST_F(RendererMaterialTest, RenderersShareTheLoadedMaterialUntilOneAsksForItsOwn) {
    EXPECT_EQ(first.DrawnMaterial(0), skin.get());
    EXPECT_EQ(second.DrawnMaterial(0), skin.get());

    // The first call to Material() makes the copy; drawing alone, as above, does not.
    Material* own = first.Material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, skin.get());
    EXPECT_EQ(own->GetColor("_Color"), skin->GetColor("_Color")) << "the copy starts as the shared one";
    EXPECT_EQ(own->Texture(), skin->Texture());
    own->SetColor("_Color", Color{0.1f, 0.9f, 0.1f, 1.0f});

    EXPECT_EQ(first.Material(), own) << "asking again gives the same copy";
    EXPECT_EQ(first.DrawnMaterial(0), own);
    EXPECT_EQ(first.SharedMaterial(), skin);
    EXPECT_EQ(skin->GetColor("_Color"), (Color{0.8f, 0.2f, 0.2f, 1.0f}));
    EXPECT_EQ(second.DrawnMaterial(0), skin.get());
    EXPECT_EQ(second.DrawnMaterial(0)->GetColor("_Color"), (Color{0.8f, 0.2f, 0.2f, 1.0f}));
}

TEST_F(RendererMaterialTest, EveryMaterialSlotGetsItsOwnCopyAndANewSharedMaterialDropsIt) {
    // The same asset fills both slots, so the differing pointers below show one copy per slot, not
    // one per asset.
    first.SetSharedMaterials({skin, skin});
    const std::vector<Material*> own = first.Materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], own[1]);
    own[1]->SetColor("_Emission", Color::White());
    EXPECT_EQ(first.DrawnMaterial(0)->GetColor("_Emission"), skin->GetColor("_Emission"));
    EXPECT_EQ(first.DrawnMaterial(1)->GetColor("_Emission"), Color::White());

    // Slot 0 already has this very asset, but setting it again still drops the copy there.
    first.SetSharedMaterial(skin);
    EXPECT_EQ(first.DrawnMaterial(0), skin.get());
    EXPECT_EQ(first.DrawnMaterial(1), own[1]) << "only the replaced slot loses its copy";
}

TEST_F(RendererMaterialTest, ARendererWithoutMaterialsHasNoneToCopy) {
    MeshRenderer& bare = world.Create("Bare").AddComponent<MeshRenderer>();
    EXPECT_EQ(bare.Material(), nullptr);
    EXPECT_TRUE(bare.Materials().empty());
    EXPECT_EQ(bare.SharedMaterial(), nullptr);
    EXPECT_EQ(bare.DrawnMaterial(0), nullptr);
}

}  // namespace
