/*
 * Builds the passes around one shared GlState, texture cache and sprite batch, then runs them in a
 * fixed order each frame, so that later ones paint over earlier ones.
 */
#include "frontend/FrameRenderer.h"

#include <string>

#include "platform/engine/Engine.h"

namespace frontend {

namespace {

std::unique_ptr<FontAtlas> LoadFont(platform::Log& log) {
    std::string error;
    auto font = FontAtlas::Load(FontAtlas::DefaultFile(), error);
    if (font == nullptr) {
        log.Error("frontend: " + error + "; text labels are not drawn");
    }
    return font;
}

}  // namespace

FrameRenderer::FrameRenderer(platform::Engine& engine)
    : _engine(engine),
      _textures(engine.GetLog()),
      _sprites(_state),
      _scene(engine.GetLog(), _state, _textures, _sprites),
      _vignette(_state),
      _ui(_state, _textures, _sprites, LoadFont(engine.GetLog())),
      _debugShapes(_state, _textures, _sprites) {}

void FrameRenderer::Draw() {
    const platform::Vec2 size = _engine.ScreenSize();
    // Comes before every pass: it drops the remembered bindings and zeroes the counts that the
    // passes then add to.
    _state.BeginFrame();
    _scene.Draw(_engine, size);
    _vignette.Draw(_engine, size);
    if (_overlay) {
        _debugShapes.Draw(_engine, size);
    }
    _ui.Draw(_engine, size);
}

}  // namespace frontend
