#pragma once

#include <memory>

#include "frontend/SceneRenderer.h"
#include "frontend/SpriteBatch.h"
#include "frontend/TextureCache.h"
#include "frontend/UiRenderer.h"
#include "frontend/VignetteRenderer.h"

namespace platform {
class Engine;
}

namespace frontend {

// Draws one frame of the engine's loaded scenes into the current GL context's framebuffer, the
// engine's screen size large: the world through its cameras, the post-processing vignette, then
// the UI on top. Made once a context is current; GL objects live as long as it does.
class FrameRenderer {
public:
    explicit FrameRenderer(platform::Engine& engine);

    void Draw();

private:
    platform::Engine& _engine;
    TextureCache _textures;
    SpriteBatch _sprites;
    SceneRenderer _scene;
    VignetteRenderer _vignette;
    UiRenderer _ui;
};

}  // namespace frontend
