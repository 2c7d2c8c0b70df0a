/*
 * Checks the `_colors` field, by which a scene recolours a renderer's materials without changing
 * the shared asset. Load writes a scene of three renderers and puts the given text in as the
 * overrides of "Dyed", while "Plain" and "Pair" stay the same from test to test. The tests then
 * compare the drawn materials with the shared ones, print the field back through the type
 * registry, or expect the load to fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestEngine.h"

namespace {

using platform::Color;
using platform::MeshRenderer;
using testing_support::TemporaryFolder;
using testing_support::TestEngine;

const std::string RenderFixtures = STILLSHOT_TEST_FIXTURES "/render";

// Skin.json: "_Color" [0.8, 0.2, 0.2, 1], "_Emission" #336699.
const Color SkinColor{0.8f, 0.2f, 0.2f, 1.0f};
const Color SkinEmission{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
// The bytes of #3A2A1A divided by 255: 0x3A is 58, giving about 0.227.
const Color Brown{0x3A / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f};
const Color Glow{0.5f, 2.0f, 4.5f, 1.0f};

class RendererColorsTest : public ::testing::Test {
protected:
    // Holds just the scene file; the materials it names come from the fixture folder the engine is
    // opened on.
    TemporaryFolder folder;
    TestEngine world{RenderFixtures};

    // Three renderers share the skin material; "Dyed" and "Pair" recolour their own copies.
    bool Load(const std::string& dyedColors, platform::LoadErrors& errors) {
        // `dyedColors` goes in as raw JSON, so it must be a complete value. A bad override has to
        // be bad in meaning, not in syntax, to be reported at its own place.
        const auto scene = folder.Write("Colors.json", R"({"objects": [
            {"name": "Dyed", "components": [{"type": "MeshRenderer", "_materials": ["materials/Skin.json"],
                "_colors": )" + dyedColors + R"(}]},
            {"name": "Plain", "components": [{"type": "MeshRenderer", "_materials": ["materials/Skin.json"]}]},
            {"name": "Pair", "components": [{"type": "MeshRenderer",
                "_materials": ["materials/Skin.json", "materials/Skin.json"], "_colors": {"_Color": "#3A2A1A"}}]}
        ]})");
        return world.engine->Scenes().LoadFileNow(scene, errors);
    }

    const MeshRenderer& Renderer(const std::string& name) {
        const platform::SceneObject* object = world.engine->Scenes().ActiveScene()->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<MeshRenderer>();
    }
};

TEST_F(RendererColorsTest, AuthoredColoursRecolourOnlyThatRenderersDrawnMaterials) {
    platform::LoadErrors errors;
    ASSERT_TRUE(Load(R"({"_Color": "#3A2A1A", "_Emission": [0.5, 2, 4.5, 1]})", errors)) << errors.Format();

    const MeshRenderer& dyed = Renderer("Dyed");
    ASSERT_NE(dyed.DrawnMaterial(0), nullptr);
    // The test never calls Material(), so the copy comes from the authored colours alone.
    EXPECT_NE(dyed.DrawnMaterial(0), dyed.SharedMaterial().get()) << "drawn from its own copy";
    EXPECT_EQ(dyed.DrawnMaterial(0)->GetColor("_Color"), Brown);
    EXPECT_EQ(dyed.DrawnMaterial(0)->GetColor("_Emission"), Glow) << "bright emission is kept, not clamped";
    EXPECT_EQ(dyed.DrawnMaterial(0)->Texture(), dyed.SharedMaterial()->Texture());
    EXPECT_EQ(dyed.SharedMaterial()->GetColor("_Color"), SkinColor) << "the shared asset is untouched";

    const MeshRenderer& plain = Renderer("Plain");
    EXPECT_EQ(plain.DrawnMaterial(0), plain.SharedMaterial().get()) << "no overrides, no copy";
    EXPECT_EQ(plain.DrawnMaterial(0)->GetColor("_Color"), SkinColor);

    const MeshRenderer& pair = Renderer("Pair");
    // Pair has one `_colors` object and two slots, and the colours apply to both.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(pair.DrawnMaterial(slot)->GetColor("_Color"), Brown) << slot;
        EXPECT_EQ(pair.DrawnMaterial(slot)->GetColor("_Emission"), SkinEmission) << "unnamed properties stay";
    }
}

TEST_F(RendererColorsTest, TheRegistryPrintsTheOverridesAsItReadsThem) {
    platform::LoadErrors errors;
    ASSERT_TRUE(Load(R"({"_Emission": [0.5, 2, 4.5, 1], "_Color": "#3A2A1A"})", errors)) << errors.Format();
    const MeshRenderer& dyed = Renderer("Dyed");
    const platform::FieldInfo* field = world.engine->Types().Of(dyed)->FindField("_colors");
    ASSERT_NE(field, nullptr);
    const platform::Json printed = field->write(dyed);
    ASSERT_TRUE(printed.is_object()) << printed.dump();
    EXPECT_EQ(printed.size(), 2u);
    // 0.5, 2, 4.5 and 1 are exact in a float, so plain equality works; 58 / 255 on the next line
    // is not and needs a tolerance. That line also shows that a colour authored as hex is printed
    // as numbers.
    EXPECT_EQ(printed["_Emission"], platform::Json::array({0.5, 2.0, 4.5, 1.0}));
    EXPECT_NEAR(printed["_Color"][0].get<double>(), 0x3A / 255.0, 1e-6);
    // Without overrides the field prints an empty object, not null.
    EXPECT_EQ(field->write(Renderer("Plain")), platform::Json::object());
}

TEST_F(RendererColorsTest, BadOverridesAreRefusedAtTheirPlace) {
    struct Case {
        std::string colors;
        std::string expected;
    };
    // In the last case the good `_Color` does not save the load: one bad entry refuses the whole
    // scene.
    const Case cases[] = {
        {R"(["#3A2A1A"])", "/objects/0/components/0/_colors: expected an object of named values"},
        {R"({"_Color": "brown"})", "/objects/0/components/0/_colors/_Color: expected a colour like"},
        {R"({"_Color": "#3A2A1A", "_Emission": [1, 1]})", "/objects/0/components/0/_colors/_Emission: expected a colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        platform::LoadErrors errors;
        EXPECT_FALSE(Load(c.colors, errors));
        // File name and place are looked for apart, so what stands between them is not fixed.
        EXPECT_NE(errors.Format().find("Colors.json"), std::string::npos) << errors.Format();
        EXPECT_NE(errors.Format().find(c.expected), std::string::npos) << errors.Format();
    }
}

}  // namespace
