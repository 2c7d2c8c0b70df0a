#pragma once

#include <memory>
#include <string>

#include <emscripten/html5.h>

#include "platform/math/Math.h"

namespace frontend {

// The page's canvas with a WebGL2 (OpenGL ES 3.0) context, current on the calling thread: the
// browser's counterpart of the desktop window. The page lays the canvas out (CSS pixels); its
// drawing buffer follows that size times its scale, pixels per CSS pixel (the browser scales the
// buffer up to the laid-out size, so the picture fills the same place at any scale). The scale
// starts at the device pixel ratio capped at 2, sharp on a phone's dense screen without shading
// more pixels than the eye can tell apart; the frame loop lowers it on a GPU too slow for that.
// Edges are multisampled only where the device's ratio is below 2 (a context's multisampling is
// fixed when it is made).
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
    // Drawing-buffer pixels per CSS pixel: what FollowLayout sizes the buffer by, from the next
    // call on.
    double Scale() const { return _scale; }
    void SetScale(double scale);
    // The device pixel ratio, capped at 2: the scale the canvas opens at.
    static double CeilingScale();
    const std::string& Selector() const { return _selector; }

private:
    WebCanvas(std::string selector, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context)
        : _selector(std::move(selector)), _context(context), _scale(CeilingScale()) {}

    std::string _selector;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context;
    double _scale;  // drawing-buffer pixels per CSS pixel
    platform::Vec2 _pixels{0.0f, 0.0f};
};

}  // namespace frontend
