/*
 * Feeds hand-made SDL events to an InputTranslator and checks both of its outputs: the request it
 * returns to the window's owner, and the pointer and key input it leaves in the engine. Nothing is
 * ticked between an event and its check, so the engine still holds the input just as it was
 * delivered. The helpers fill in only the fields a test cares about, and all events are translated
 * for the same window, whose pixels are twice as dense as its points.
 */
#include "frontend/desktop/InputTranslator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace frontend {
namespace {

using platform::PointerAction;
using platform::Vec2;

// SDL gives mouse positions in points, while the expected positions are in pixels, so each mouse
// coordinate is scaled by 2.
const Vec2 Points{270.0f, 480.0f};  // a window of half as many points as pixels (a high-density screen)
const Vec2 Pixels{540.0f, 960.0f};

// `which` names the mouse; passing SDL_TOUCH_MOUSEID marks the press as one SDL derived from a
// touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Finger positions are fractions of the window from 0 to 1, measured from the top-left. Passing
// SDL_MOUSE_TOUCHID as `touch` marks a touch that SDL derived from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event KeyDown(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// One expected pointer input, in pixels from the bottom-left. The cases use id 0 for the mouse and
// ids from 1 upward for fingers.
struct Press {
    PointerAction action;
    Vec2 position;
    int id;
};

TEST(InputTranslator, TurnsMouseAndFingersIntoOnePointerStreamFromTheBottomLeft) {
    struct Case {
        std::string name;
        std::vector<SDL_Event> events;
        std::vector<Press> expected;
    };
    // A mouse point is taken at its centre before scaling and flipping: (0, 0) becomes (0.5, 0.5),
    // then (1, 1) in pixels, and 960 - 1 = 959 from the bottom. A finger's fraction has no such
    // half step: (0.25, 0.25) becomes 135 across and 240 down, which is 720 from the bottom. In
    // the last case finger 300 gets id 1 because finger 100 has let go of it, while finger 200
    // keeps id 2 throughout.
    const std::vector<Case> cases{
        {"a click at the top-left point is the top-left pixel's centre, scaled to pixels",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), MouseButton(SDL_MOUSEBUTTONUP, 0, 0)},
         {{PointerAction::Down, {1.0f, 959.0f}, 0}, {PointerAction::Up, {1.0f, 959.0f}, 0}}},
        {"a click near the bottom-right corner",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 269, 479)},
         {{PointerAction::Down, {539.0f, 1.0f}, 0}}},
        {"other mouse buttons press nothing",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
          MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE)},
         {}},
        {"a touch and the mouse press SDL makes of it count once",
         {Finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f),
          MouseButton(SDL_MOUSEBUTTONDOWN, 67, 120, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 42, 0.25f, 0.25f),
          MouseButton(SDL_MOUSEBUTTONUP, 67, 120, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {{PointerAction::Down, {135.0f, 720.0f}, 1}, {PointerAction::Up, {135.0f, 720.0f}, 1}}},
        {"the touches SDL makes of the mouse are dropped",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), Finger(SDL_FINGERDOWN, 0, 0.0f, 0.0f, SDL_MOUSE_TOUCHID)},
         {{PointerAction::Down, {1.0f, 959.0f}, 0}}},
        {"fingers held together get ids of their own; a freed id is taken again",
         {Finger(SDL_FINGERDOWN, 100, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 200, 1.0f, 1.0f),
          Finger(SDL_FINGERUP, 100, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 300, 0.0f, 0.0f),
          Finger(SDL_FINGERUP, 200, 1.0f, 1.0f)},
         {{PointerAction::Down, {270.0f, 480.0f}, 1},
          {PointerAction::Down, {540.0f, 0.0f}, 2},
          {PointerAction::Up, {270.0f, 480.0f}, 1},
          {PointerAction::Down, {0.0f, 960.0f}, 1},
          {PointerAction::Up, {540.0f, 0.0f}, 2}}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case starts with a new engine and translator, since some cases end with a button or
        // finger still down, and a held finger would shift the ids of the next case.
        testing_support::TestEngine test;
        InputTranslator translator;
        for (const SDL_Event& event : entry.events) {
            EXPECT_EQ(translator.Handle(event, *test.engine, Points, Pixels), WindowRequest::None);
        }
        const std::vector<platform::PointerInput> pushed = test.engine->Pointer().Take();
        // Stops the case when the number differs, because the loop indexes both lists together.
        // For the dropped events this count is the actual check.
        ASSERT_EQ(pushed.size(), entry.expected.size());
        for (std::size_t i = 0; i < pushed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pushed[i].action, entry.expected[i].action);
            EXPECT_FLOAT_EQ(pushed[i].position.x, entry.expected[i].position.x);
            EXPECT_FLOAT_EQ(pushed[i].position.y, entry.expected[i].position.y);
            EXPECT_EQ(pushed[i].pointerId, entry.expected[i].id);
        }
    }
}

TEST(InputTranslator, KeysReachTheKeyboardOnceAndEscapeOrClosingQuits) {
    testing_support::TestEngine test;
    InputTranslator translator;
    platform::Engine& engine = *test.engine;
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_d), engine, Points, Pixels), WindowRequest::None);
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_7), engine, Points, Pixels), WindowRequest::None);
    // The 1 marks a repeat that SDL sends while a key is held.
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_SPACE, 1), engine, Points, Pixels), WindowRequest::None);
    EXPECT_TRUE(engine.GetKeyboard().WentDown(platform::Key::D));
    EXPECT_TRUE(engine.GetKeyboard().WentDown(platform::Key::Digit7));
    EXPECT_FALSE(engine.GetKeyboard().WentDown(platform::Key::Space)) << "an auto-repeat is no new press";

    // Escape, the window's close button and SDL's own quit event must all lead to the same
    // request.
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_ESCAPE), engine, Points, Pixels), WindowRequest::Quit);
    EXPECT_EQ(translator.Handle(WindowEvent(SDL_WINDOWEVENT_CLOSE), engine, Points, Pixels),
              WindowRequest::Quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translator.Handle(quit, engine, Points, Pixels), WindowRequest::Quit);
    EXPECT_EQ(translator.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), engine, Points, Pixels),
              WindowRequest::Resize);
}

TEST(InputTranslator, PTogglesTheOverlayOncePerPressAndNeverReachesTheGame) {
    testing_support::TestEngine test;
    InputTranslator translator;
    platform::Engine& engine = *test.engine;
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_p), engine, Points, Pixels), WindowRequest::ToggleOverlay);
    EXPECT_EQ(translator.Handle(KeyDown(SDLK_p, 1), engine, Points, Pixels), WindowRequest::None)
        << "holding P down must not make the overlay flicker";
    // The first press was consumed by the overlay, so the keyboard must not report it even though
    // P is a key the engine knows.
    EXPECT_FALSE(engine.GetKeyboard().WentDown(platform::Key::P));
}

TEST(InputTranslator, MapsEveryKeyTheEngineNamesAndNoOther) {
    struct Case {
        SDL_Keycode sdl;
        std::optional<platform::Key> key;
    };
    // Letters and digits are tested at both ends of their ranges, where an off-by-one in the
    // mapping would show. The last two are keys the engine has no name for and must give no value
    // rather than some default key.
    const std::vector<Case> cases{{SDLK_a, platform::Key::A},
                                  {SDLK_z, platform::Key::Z},
                                  {SDLK_0, platform::Key::Digit0},
                                  {SDLK_9, platform::Key::Digit9},
                                  {SDLK_RETURN, platform::Key::Return},
                                  {SDLK_LEFT, platform::Key::Left},
                                  {SDLK_DOWN, platform::Key::Down},
                                  {SDLK_BACKSPACE, platform::Key::Backspace},
                                  {SDLK_F1, std::nullopt},
                                  {SDLK_LSHIFT, std::nullopt}};
    for (const Case& entry : cases) {
        // Names the key in a failure message, where the bare key code would be hard to read.
        SCOPED_TRACE(SDL_GetKeyName(entry.sdl));
        EXPECT_EQ(InputTranslator::KeyOf(entry.sdl), entry.key);
    }
}

}  // namespace
}  // namespace frontend
