/*
 * Loads scene files and checks that the values authored in them reach the render components. The
 * first test loads one fixture scene and reads components back through Get; the second writes a
 * scene with a single component, and a mesh file where the case has one, into a fresh folder and
 * checks the reported error. Get looks in the active scene, so a scene must be loaded before it is
 * called.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestEngine.h"

namespace {

using testing_support::TemporaryFolder;
using testing_support::TestEngine;

const std::string RenderFixtures = STILLSHOT_TEST_FIXTURES "/render";

template <class T>
T& Get(platform::Engine& engine, const std::string& path) {
    platform::SceneObject* object = engine.Scenes().ActiveScene()->Find(path);
    EXPECT_NE(object, nullptr) << path;
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(component, nullptr) << path;
    return *component;
}

TEST(RenderAuthoring, ASceneFileAuthorsEveryRenderComponent) {
    TestEngine world(RenderFixtures);
    platform::Engine& engine = *world.engine;
    platform::LoadErrors errors;
    ASSERT_TRUE(engine.Scenes().LoadFileNow(RenderFixtures + "/scenes/Dressed.json", errors))
        << errors.Format();

    const auto& camera = Get<platform::Camera>(engine, "Main Camera");
    EXPECT_EQ(engine.MainCamera(), &camera);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 50.0f);
    EXPECT_FLOAT_EQ(camera.NearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera.FarClipPlane(), 200.0f);
    EXPECT_EQ(camera.CullingMask().bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(camera.ClearMode(), platform::CameraClear::DepthOnly);

    const auto& sun = Get<platform::Light>(engine, "Sun");
    EXPECT_FLOAT_EQ(sun.Intensity(), 1.2f);
    // For unit vectors the dot product is 1 only when they point the same way. The tolerance takes
    // up rounding in the rotation.
    EXPECT_NEAR(glm::dot(sun.Direction(), platform::math::FromEuler({50, -30, 0}) * platform::math::Forward),
                1.0f, 1e-5f);

    const auto& crate = Get<platform::MeshRenderer>(engine, "Crate");
    EXPECT_EQ(crate.GetMesh().Shape(), platform::MeshShape::Box);
    ASSERT_EQ(crate.MaterialCount(), 1u);
    EXPECT_EQ(crate.DrawnMaterial(0)->AssetName(), "materials/Skin.json");
    // glm stores matrices by column, and column 3 is the translation: the crate stands at (1, 0,
    // 3).
    EXPECT_EQ(crate.WorldMatrix()[3], glm::vec4(1, 0, 3, 1));

    const auto& wedge = Get<platform::MeshRenderer>(engine, "Wedge");
    // The wedge is not live, yet Find reaches it and its mesh file is loaded all the same.
    EXPECT_FALSE(wedge.IsLive());
    ASSERT_EQ(wedge.GetMesh().Shape(), platform::MeshShape::Asset);
    EXPECT_EQ(wedge.GetMesh().File()->Vertices().size(), 4u);
    // 4 is no multiple of 3, so the count is of whole triangles, not of vertex indices.
    EXPECT_EQ(wedge.GetMesh().File()->Triangles().size(), 4u);

    const auto& body = Get<platform::SkinnedMeshRenderer>(engine, "Body");
    EXPECT_EQ(body.GetMesh().Shape(), platform::MeshShape::Capsule);
    // Shared pointers compare by address, so two separate copies with equal contents would not
    // pass.
    EXPECT_EQ(body.SharedMaterials()[0], body.SharedMaterials()[1]) << "one file, loaded once";

    const auto& trail = Get<platform::TrailRenderer>(engine, "Bullet");
    EXPECT_FLOAT_EQ(trail.Time(), 0.25f);
    EXPECT_FLOAT_EQ(trail.Width(), 0.02f);

    auto& volume = Get<platform::PostProcessVolume>(engine, "Volume");
    EXPECT_FLOAT_EQ(volume.VignetteStrength(), 0.0f);
    // SetWeight clamps to the range 0 to 1: 2 becomes 1 and, below, -1 becomes 0. The vignette
    // reads 0 at first and 0.6 at weight 1.
    volume.SetWeight(2.0f);
    EXPECT_FLOAT_EQ(volume.Weight(), 1.0f);
    EXPECT_FLOAT_EQ(volume.VignetteStrength(), 0.6f);
    volume.SetWeight(-1.0f);
    EXPECT_FLOAT_EQ(volume.Weight(), 0.0f);
}

TEST(RenderAuthoring, BadMeshesAndEnumsAreReportedAtTheirField) {
    struct Case {
        std::string component;
        std::string extraFile;
        // Left empty, it means that the load must succeed.
        std::string expected;
    };
    // Bent.json gives one vertex, so 0 is the only valid index and the 1 in [0, 0, 1] is out of
    // range. Faults inside a mesh file are reported under its name with a path within it, the
    // others with a path within the scene.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "_mesh": "Cube"})", "",
         "/objects/0/components/0/_mesh: cannot load the mesh 'Cube'; a mesh is Box, Sphere"},
        {R"({"type": "MeshRenderer", "_mesh": "meshes/Bent.json"})",
         R"({"vertices": [[0, 0, 0]], "triangles": [[0, 0, 1]]})",
         "meshes/Bent.json: /triangles/0: expected [a, b, c] of vertex indices below 1"},
        {R"({"type": "MeshRenderer", "_mesh": "meshes/Bent.json"})",
         R"({"vertices": [[0, 0, 0]], "triangles": [], "normals": []})", ""},
        {R"({"type": "MeshRenderer", "_mesh": "meshes/Bent.json"})",
         R"({"vertices": [[0, 0, 0]], "triangles": [], "normals": [[0, 1, 0], [0, 1, 0]]})",
         "meshes/Bent.json: /normals: expected one normal per vertex (1), found 2"},
        {R"({"type": "Camera", "_clearMode": "Skybox"})", "",
         "/objects/0/components/0/_clearMode: unknown value 'Skybox'; expected SolidColor, DepthOnly, "
         "Nothing"},
        {R"({"type": "MeshRenderer", "_materials": "materials/Skin.json"})", "",
         "/objects/0/components/0/_materials: expected a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TemporaryFolder assets;
        if (!c.extraFile.empty()) {
            assets.Write("meshes/Bent.json", c.extraFile);
        }
        // The component under test is the only one of the only object, which is why the scene
        // paths expected above begin with /objects/0/components/0.
        const auto scene = assets.Write(
            "scenes/One.json", R"({"objects": [{"name": "Thing", "components": [)" + c.component + "]}]}");
        TestEngine world(assets.Path());
        platform::LoadErrors errors;
        const bool loaded = world.engine->Scenes().LoadFileNow(scene, errors);
        EXPECT_EQ(loaded, c.expected.empty()) << errors.Format();
        // With an empty `expected`, find returns 0 and this check passes, so the one above alone
        // decides.
        EXPECT_NE(errors.Format().find(c.expected), std::string::npos) << errors.Format();
    }
}

}  // namespace
