#include "frontend/web/WebCanvas.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

// The drawing buffer's pixels per CSS pixel at most: a phone of 3 device pixels a point draws at 2
// and the browser scales the picture up, so the GPU shades 2.25 times fewer pixels for a picture
// that still looks sharp at arm's length.
constexpr double MaxPixelRatio = 2.0;
// Multisampling costs each edge pixel several shadings. Where the buffer's pixels are this dense,
// stair steps on edges are too fine to see, and the cost buys nothing.
constexpr double AntialiasBelowPixelRatio = 2.0;

}  // namespace

double WebCanvas::CeilingScale() {
    return std::min(emscripten_get_device_pixel_ratio(), MaxPixelRatio);
}

void WebCanvas::SetScale(double scale) {
    _scale = scale;
}

std::unique_ptr<WebCanvas> WebCanvas::Open(const std::string& selector, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = CeilingScale() < AntialiasBelowPixelRatio ? EM_TRUE : EM_FALSE;
    // The page's screenshots read the canvas after the frame has been handed to the compositor.
    attributes.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (context <= 0) {
        error = "this browser offers no WebGL2 for " + selector;
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<WebCanvas> canvas(new WebCanvas(selector, context));
    canvas->FollowLayout();
    return canvas;
}

WebCanvas::~WebCanvas() {
    emscripten_webgl_destroy_context(_context);
}

platform::Vec2 WebCanvas::CssSize() const {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size(_selector.c_str(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

bool WebCanvas::FollowLayout() {
    const platform::Vec2 css = CssSize();
    // At least one pixel: a canvas laid out at zero size (a hidden page) still has a buffer.
    const int width = std::max(1, static_cast<int>(std::lround(css.x * _scale)));
    const int height = std::max(1, static_cast<int>(std::lround(css.y * _scale)));
    const platform::Vec2 pixels{static_cast<float>(width), static_cast<float>(height)};
    if (pixels == _pixels) {
        return false;
    }
    emscripten_set_canvas_element_size(_selector.c_str(), width, height);
    _pixels = pixels;
    return true;
}

}  // namespace frontend
