#include "frontend/desktop/Window.h"

#include <unistd.h>

#include <cstdio>

#include <epoxy/gl.h>

namespace frontend {

namespace {

constexpr int GlMajor = 3;
constexpr int GlMinor = 3;
constexpr int DepthBits = 24;
constexpr int DefaultRefreshRate = 60;

// Holds back what video drivers print on standard error while SDL probes them: a driver for a
// display that is not there complains there before SDL moves on to the next driver, and the caller
// reports the outcome once, in its own words.
class HeldBackStandardError {
public:
    HeldBackStandardError() {
        std::fflush(stderr);
        _held = std::tmpfile();
        _saved = _held != nullptr ? dup(STDERR_FILENO) : -1;
        if (_saved >= 0) {
            dup2(fileno(_held), STDERR_FILENO);
        }
    }
    ~HeldBackStandardError() { Release(); }
    HeldBackStandardError(const HeldBackStandardError&) = delete;
    HeldBackStandardError& operator=(const HeldBackStandardError&) = delete;

    // Gives standard error back; returns what was written to it meanwhile.
    std::string Release() {
        std::string text;
        if (_saved >= 0) {
            std::fflush(stderr);
            dup2(_saved, STDERR_FILENO);
            close(_saved);
            _saved = -1;
            std::rewind(_held);
            for (int c = std::fgetc(_held); c != EOF; c = std::fgetc(_held)) {
                text += static_cast<char>(c);
            }
        }
        if (_held != nullptr) {
            std::fclose(_held);
            _held = nullptr;
        }
        return text;
    }

private:
    std::FILE* _held = nullptr;
    int _saved = -1;
};

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    if (!settings.videoDriver.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
    }
    // Presses come from SDL's finger events on a touch screen and from its mouse events elsewhere;
    // the input translator drops the copies SDL makes of one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The click that gives the window the focus is a tap like any other (SDL drops it otherwise on X11).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    HeldBackStandardError driverMessages;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string driversSaid = driverMessages.Release();
    if (!started) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        if (!driversSaid.empty()) {
            error += " (the video drivers said: " + driversSaid.substr(0, driversSaid.find_last_not_of('\n') + 1) +
                     ")";
        }
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, GlMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, GlMinor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DepthBits);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(settings.size.x), static_cast<int>(settings.size.y), flags);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (epoxy_gl_version() < GlMajor * 10 + GlMinor) {
        error = "the OpenGL context is older than 3.3";
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const bool vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!settings.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    return std::unique_ptr<Window>(new Window(window, context, vsync));
}

Window::~Window() {
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "";
}

bool Window::Invisible() const {
    const std::string driver = VideoDriver();
    return driver == "offscreen" || driver == "dummy";
}

int Window::RefreshRate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return DefaultRefreshRate;
}

platform::Vec2 Window::PointSize() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

platform::Vec2 Window::PixelSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

}  // namespace frontend
