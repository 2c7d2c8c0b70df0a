#pragma once

#include <map>
#include <optional>

#include <SDL.h>

#include "platform/core/Keyboard.h"
#include "platform/math/Math.h"

namespace platform {
class Engine;
}

namespace frontend {

// What the frame loop does after an event: go on, follow a new window size, show or hide the route
// overlay, or end.
enum class WindowRequest { None, Resize, ToggleOverlay, Quit };

// Turns SDL's events into the engine's input, pushed before the frame that follows:
// - the left mouse button and touch-screen fingers become one stream of pointer presses and
//   releases in drawable pixels from the bottom-left corner (the mouse is pointer 0, fingers take
//   the lowest free id from 1 while they are down);
// - SDL's copies of a touch as a mouse event (and of the mouse as a touch) are dropped, so that one
//   press is never counted twice;
// - keys the engine knows reach its keyboard as they go down (not on auto-repeat);
// - P toggles the window's overlay and stays out of the engine's keyboard, so that looking at the
//   route never changes the game;
// - Escape and closing the window quit.
class InputTranslator {
public:
    // `pointSize`: the window in points (mouse coordinates); `pixelSize`: its drawable in pixels.
    WindowRequest Handle(const SDL_Event& event, platform::Engine& engine, platform::Vec2 pointSize,
                         platform::Vec2 pixelSize);

    // The window's own key: it toggles the overlay.
    static constexpr SDL_Keycode OverlayKey = SDLK_p;

    // The engine's key for an SDL key, when it has one.
    static std::optional<platform::Key> KeyOf(SDL_Keycode key);

private:
    int FingerId(SDL_FingerID finger, bool down);

    std::map<SDL_FingerID, int> _fingers;  // fingers down, by SDL id, to pointer ids
};

}  // namespace frontend
