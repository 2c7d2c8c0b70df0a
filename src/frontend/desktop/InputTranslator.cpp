/*
 * Maps SDL events to pointer and keyboard input for the engine, and reports to the frame loop what
 * the window itself has to do. Handle sorts each event by type: pointer positions go through
 * MousePixel or FingerPixel into bottom-left pixel coordinates, and key codes go through KeyOf.
 * The finger table is the only state kept between events; it lets a release carry the same pointer
 * id as its press, so events must be handled in the order they came.
 */
#include "frontend/desktop/InputTranslator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/engine/Engine.h"

namespace frontend {

namespace {

// Finger ids start one above this, so a finger and the mouse can be down together without sharing
// an id.
constexpr int MousePointer = 0;

// The centre of the pixel under a window point (x right, y down, in points), in drawable pixels from
// the bottom-left corner.
platform::Vec2 MousePixel(int x, int y, platform::Vec2 pointSize, platform::Vec2 pixelSize) {
    // A side of zero points, or less, takes scale 1 instead of dividing by zero.
    const platform::Vec2 scale{pointSize.x > 0.0f ? pixelSize.x / pointSize.x : 1.0f,
                               pointSize.y > 0.0f ? pixelSize.y / pointSize.y : 1.0f};
    // Half a point is added before scaling to hit the pixel's centre. With 540×960 points over
    // 1080×1920 pixels, point (10, 20) gives 21 from the left and 41 from the top, so the result
    // is (21, 1879).
    const float fromLeft = (static_cast<float>(x) + 0.5f) * scale.x;
    const float fromTop = (static_cast<float>(y) + 0.5f) * scale.y;
    return {fromLeft, pixelSize.y - fromTop};
}

// A finger's place, given by SDL as fractions of the window from the top-left corner.
platform::Vec2 FingerPixel(float x, float y, platform::Vec2 pixelSize) {
    // Fractions need no point size. On a 1080×1920 drawable, (0.25, 0.25) becomes (270, 1440).
    return {x * pixelSize.x, (1.0f - y) * pixelSize.y};
}

}  // namespace

// Letters and digits are mapped by their offset in SDL's consecutive key codes, which needs Key to
// list A to Z and Digit0 to Digit9 consecutively in the same order; SDLK_c, for instance, becomes
// Key::A + 2. Other keys are looked up in a short table, and a key found nowhere gives nullopt.
std::optional<platform::Key> InputTranslator::KeyOf(SDL_Keycode key) {
    using platform::Key;
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (key - SDLK_0));
    }
    static constexpr std::array<std::pair<SDL_Keycode, Key>, 9> Named{{{SDLK_SPACE, Key::Space},
                                                                       {SDLK_RETURN, Key::Return},
                                                                       {SDLK_ESCAPE, Key::Escape},
                                                                       {SDLK_TAB, Key::Tab},
                                                                       {SDLK_BACKSPACE, Key::Backspace},
                                                                       {SDLK_LEFT, Key::Left},
                                                                       {SDLK_RIGHT, Key::Right},
                                                                       {SDLK_UP, Key::Up},
                                                                       {SDLK_DOWN, Key::Down}}};
    for (const auto& [sdl, engineKey] : Named) {
        if (sdl == key) {
            return engineKey;
        }
    }
    return std::nullopt;
}

// Finds the pointer id for a press or release, and updates the table to match. A finger already
// held keeps its id even if a second press arrives; its release frees the id for the next finger.
int InputTranslator::FingerId(SDL_FingerID finger, bool down) {
    if (const auto known = _fingers.find(finger); known != _fingers.end()) {
        const int id = known->second;
        if (!down) {
            _fingers.erase(known);
        }
        return id;
    }
    // Counts up until no held finger has the id: with 1 and 3 taken, the next finger gets 2.
    int id = MousePointer + 1;
    while (
        std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& held) { return held.second == id; })) {
        ++id;
    }
    // A release of a finger that was never recorded still gets a free id, but leaves no entry
    // behind that would block that id.
    if (down) {
        _fingers.emplace(finger, id);
    }
    return id;
}

WindowRequest InputTranslator::Handle(const SDL_Event& event, platform::Engine& engine,
                                      platform::Vec2 pointSize, platform::Vec2 pixelSize) {
    switch (event.type) {
        case SDL_QUIT:
            return WindowRequest::Quit;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                return WindowRequest::Quit;
            }
            // One resize can raise both events; the answer only makes the caller read the current
            // size again, so a repeat does no harm.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED) {
                return WindowRequest::Resize;
            }
            return WindowRequest::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const auto action = event.type == SDL_MOUSEBUTTONDOWN ? platform::PointerAction::Down
                                                                      : platform::PointerAction::Up;
                engine.Pointer().Push(
                    {action, MousePixel(event.button.x, event.button.y, pointSize, pixelSize), MousePointer});
            }
            return WindowRequest::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                const bool down = event.type == SDL_FINGERDOWN;
                engine.Pointer().Push({down ? platform::PointerAction::Down : platform::PointerAction::Up,
                                       FingerPixel(event.tfinger.x, event.tfinger.y, pixelSize),
                                       FingerId(event.tfinger.fingerId, down)});
            }
            return WindowRequest::None;
        case SDL_KEYDOWN:
            // Tested before KeyOf, so Escape ends the loop and is not pressed on the engine's
            // keyboard from here.
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                return WindowRequest::Quit;
            }
            if (event.key.keysym.sym == OverlayKey) {
                // Holding the key down would otherwise flip the overlay on every auto-repeat. Both
                // outcomes return here, which keeps the key from the engine.
                return event.key.repeat == 0 ? WindowRequest::ToggleOverlay : WindowRequest::None;
            }
            if (event.key.repeat == 0) {
                if (const auto key = KeyOf(event.key.keysym.sym)) {
                    engine.GetKeyboard().Press(*key);
                }
            }
            return WindowRequest::None;
        default:
            return WindowRequest::None;
    }
}

}  // namespace frontend
