#pragma once

#include <memory>
#include <string>

#include <emscripten/html5.h>

#include "platform/math/Math.h"

namespace frontend {

// The page's canvas with a WebGL2 (OpenGL ES 3.0) context, current on the calling thread: the
// browser's counterpart of the desktop window. The page lays the canvas out (CSS pixels); its
// drawing buffer follows that size times the device pixel ratio capped at 2, so the picture is
// sharp on a phone's dense screen without shading more pixels than the eye can tell apart (the
// browser scales the buffer up to the laid-out size). Edges are multisampled only below a pixel
// ratio of 2.
class WebCanvas {
public:
    // Null, with the reason in `error`, when the browser has no WebGL2 for the canvas.
    // `selector`: the canvas's CSS selector ("#game").
    static std::unique_ptr<WebCanvas> Open(const std::string& selector, std::string& error);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Sizes the drawing buffer to the canvas's laid-out size (after a resize or a turn of the
    // phone); true when the size changed.
    bool FollowLayout();
    // The canvas in CSS pixels (where touches land) and its drawing buffer in pixels.
    platform::Vec2 CssSize() const;
    platform::Vec2 PixelSize() const { return _pixels; }
    const std::string& Selector() const { return _selector; }

private:
    WebCanvas(std::string selector, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context)
        : _selector(std::move(selector)), _context(context) {}

    std::string _selector;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context;
    platform::Vec2 _pixels{0.0f, 0.0f};
};

}  // namespace frontend
