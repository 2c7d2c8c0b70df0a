#pragma once

#include <memory>

#include "frontend/DebugShapeRenderer.h"
#include "frontend/GlState.h"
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
// engine's screen size large: the world through its cameras, the post-processing vignette, the
// debug shapes when the overlay is on, then the UI on top. Made once a context is current; GL
// objects live as long as it does. All GL state it sets goes through one GlState.
class FrameRenderer {
public:
    explicit FrameRenderer(platform::Engine& engine);

    void Draw();
    // What the last drawn frame cost the GL.
    const FrameStatistics& Statistics() const { return _state.Statistics(); }

    // The overlay of debug shapes (the route an author made), off at first.
    bool Overlay() const { return _overlay; }
    void SetOverlay(bool overlay) { _overlay = overlay; }

private:
    platform::Engine& _engine;
    GlState _state;
    TextureCache _textures;
    SpriteBatch _sprites;
    SceneRenderer _scene;
    VignetteRenderer _vignette;
    UiRenderer _ui;
    DebugShapeRenderer _debugShapes;
    bool _overlay = false;
};

}  // namespace frontend
