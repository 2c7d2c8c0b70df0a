#pragma once

#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/math/Math.h"

namespace frontend {

struct WindowSettings {
    std::string title = "Stillshot";
    platform::Vec2 size{540.0f, 960.0f};  // window points; a portrait phone
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    // An SDL video driver to insist on ("offscreen" for pictures with no display); SDL's own choice
    // (the SDL_VIDEODRIVER variable, else the first that works) when empty.
    std::string videoDriver;
};

// An SDL window with an OpenGL 3.3 core context, current on the calling thread, its entry points
// loaded by libepoxy (GLX or EGL alike). One window at a time: it owns SDL's video subsystem.
class Window {
public:
    // Null, with the reason in `error`, when no window or context can be had.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;
    // True when nothing is shown to anybody: the offscreen or dummy driver.
    bool Invisible() const;
    // True when swapping waits for the display's refresh; otherwise the caller paces frames.
    bool Vsync() const { return _vsync; }
    // The display's refresh rate in Hz, or 60 when it is not known.
    int RefreshRate() const;

    // The size of the window in points (mouse coordinates) and of its drawable in pixels.
    platform::Vec2 PointSize() const;
    platform::Vec2 PixelSize() const;

    void SwapBuffers();
    SDL_Window* Handle() const { return _window; }

private:
    Window(SDL_Window* window, SDL_GLContext context, bool vsync)
        : _window(window), _context(context), _vsync(vsync) {}

    SDL_Window* _window;
    SDL_GLContext _context;
    bool _vsync;
};

}  // namespace frontend
