/*
 * Checks the include-order scanner in two ways: once over the real source tree, which must give no
 * violation, and once per case over a temporary tree holding a single file with a single quoted
 * include. The cases pin the verdict for pairs of folders in both directions, together with the
 * file and line that a violation reports.
 */
#include <gtest/gtest.h>

#include "architecture/IncludeOrder.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace {

using testing_support::FindIncludeViolations;

TEST(IncludeOrder, EveryIncludeOfTheSourceTreeFollowsTheLayerOrder) {
    // The path must name the folder that directly holds platform, flow, app and the rest, since
    // folders are judged relative to it; one level higher, every file would count as lying in an
    // unknown folder.
    const auto violations = FindIncludeViolations(STILLSHOT_SOURCE_TREE);
    EXPECT_TRUE(violations.empty()) << testing_support::Describe(violations);
}

// An empty included marks a case in which the file's own folder is the breach, whatever it
// includes.
struct IncludeCase {
    std::string name;
    std::string file;
    std::string included;
    bool allowed;
};

class IncludeOrderRule : public testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeOrderRule, IsJudgedByTheFoldersOfBothFiles) {
    const IncludeCase& c = GetParam();
    testing_support::TemporaryFolder tree;
    // The included file is never created, because the scanner judges the path as text. The line
    // with <vector> shows that angle-bracket includes are passed over.
    tree.Write(c.file, "#pragma once\n\n#include <vector>\n#include \"" + c.included + "\"\n");
    const auto violations = FindIncludeViolations(tree.Path());
    if (c.allowed) {
        EXPECT_TRUE(violations.empty()) << testing_support::Describe(violations);
    } else {
        // Exactly one violation must come back; the assertion stops the test before violations[0]
        // is read from an empty list.
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0].file, c.file);
        EXPECT_EQ(violations[0].line, c.included.empty() ? 0 : 4);
    }
}

// The flow/EventsManager pair differs only in extension: the header is held to the base-header
// rule, while its source follows the ordinary game rule and may include weapons.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeOrderRule,
    testing::Values(
        IncludeCase{"CoreReachingUpToTheEngine", "platform/core/Scene.cpp", "platform/engine/Engine.h", false},
        IncludeCase{"CoreUsingTheLog", "platform/core/Scene.cpp", "platform/io/Log.h", true},
        IncludeCase{"DataUsingCore", "platform/data/SceneLoader.cpp", "platform/core/Scene.h", true},
        IncludeCase{"IoReachingUpToCore", "platform/io/Trace.cpp", "platform/core/Scene.h", false},
        IncludeCase{"ParticlesOnPhysics", "platform/fx/ParticleEffect.cpp", "platform/physics/PhysicsWorld.h", true},
        IncludeCase{"PhysicsOnParticles", "platform/physics/PhysicsWorld.cpp", "platform/fx/ParticleEffect.h", false},
        IncludeCase{"PlatformOnTheGame", "platform/ui/Button.cpp", "flow/EventsManager.h", false},
        IncludeCase{"SubsystemOnTheSetUp", "platform/ui/Button.cpp", "platform/PlatformSetup.h", false},
        IncludeCase{"GameOnItsBase", "camera/LightRotation.h", "flow/CustomCoroutine.h", true},
        IncludeCase{"GamePeerToPeer", "flow/TapHandler.cpp", "camera/SpiralCameraContoller.h", true},
        IncludeCase{"BaseHeaderOnASubsystem", "flow/EventsManager.h", "weapons/SwapableWeapon.h", false},
        IncludeCase{"BaseSourceOnASubsystem", "flow/EventsManager.cpp", "weapons/SwapableWeapon.h", true},
        IncludeCase{"GameOnTheProgram", "ui/LevelTitle.cpp", "app/GameTypes.h", false},
        IncludeCase{"GameOnTheWindow", "ui/LevelTitle.cpp", "frontend/desktop/Window.h", false},
        IncludeCase{"WindowOnTheGame", "frontend/SceneRenderer.cpp", "flow/EventsManager.h", false},
        IncludeCase{"RendererOnItsHost", "frontend/SceneRenderer.cpp", "frontend/desktop/Window.h", false},
        IncludeCase{"HostOnTheRenderer", "frontend/desktop/PlayLoop.cpp", "frontend/FrameRenderer.h", true},
        IncludeCase{"HostOnAnotherHost", "frontend/web/WebCanvas.cpp", "frontend/desktop/Window.h", false},
        IncludeCase{"BrowserHostOnTheGame", "frontend/web/WebCanvas.cpp", "flow/EventsManager.h", false},
        IncludeCase{"BrowserProgramOnAnything", "web/WebMain.cpp", "app/GameEngine.h", true},
        IncludeCase{"ProgramOnAnything", "app/GameTypes.cpp", "ui/LevelTitle.h", true},
        IncludeCase{"AFolderWithNoPlace", "tools/Editor.cpp", "", false}),
    testing_support::CaseName());

}  // namespace
