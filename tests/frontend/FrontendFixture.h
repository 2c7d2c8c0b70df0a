#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/FrameRenderer.h"
#include "frontend/Screenshot.h"
#include "frontend/desktop/Window.h"
#include "platform/engine/Engine.h"
#include "support/TestEngine.h"

namespace frontend_testing {

// The frontend's fixture content: scenes, materials and pictures.
inline const std::filesystem::path FixtureAssets =
    std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "frontend";

// The one offscreen window (540 × 960 pixels) and GL context of the test process, opened on first use.
frontend::Window& OffscreenWindow();

// A game engine with a fixture scene loaded at the offscreen window's size.
struct SceneEngine {
    testing_support::TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;

    explicit SceneEngine(const std::string& sceneFile);
    platform::SceneObject& Find(const std::string& path) const;
    // Runs `frames` frames of 1/60 s.
    void Frames(int count);
    // Draws the current state with the scene's one frame renderer and reads the picture back.
    frontend::Screenshot Render();
    // The scene's one frame renderer, made on first use.
    frontend::FrameRenderer& Renderer();
    // The pixel where the main camera sees a world point, from the bottom-left corner.
    platform::Vec2 Project(platform::Vec3 world) const;

private:
    std::unique_ptr<frontend::FrameRenderer> _renderer;
};

// Each channel within `tolerance` of the other colour's (alpha ignored).
bool Near(const platform::Color& a, const platform::Color& b, float tolerance = 1.5f / 255.0f);
std::string Describe(const platform::Color& color);

}  // namespace frontend_testing
