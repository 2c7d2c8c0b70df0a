#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/engine/EngineService.h"
#include "platform/io/Random.h"
#include "platform/math/Math.h"

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform

namespace game {
class Enemy;
class PlayerAttackController;
}  // namespace game

namespace app {

// A player for headless runs and demos, fed beside the input script through the same pointer queue.
// Both kinds tap the middle of the screen once to start the run, when the shipped first-tap script
// does. The aiming bot then waits, during a combat phase, until the weapon has been ready to fire for
// its reaction time, and taps where the first-person camera sees an aim mark of a living enemy,
// strayed by up to its error in pixels. It never aims at a hostage, though a hostage behind the
// aim point can still be hit. It reads only the game's public state and changes nothing but the
// pointer queue. Every tap is traced (kind "bot").
class BotPlayer : public platform::EngineService {
public:
    static constexpr double OpeningTapAt = 0.5;  // real seconds since the run, or the level, began
    // The end-of-level menus' buttons that carry a bot that continues after each outcome.
    static constexpr const char* NextButton = "Level Canvas/Victory Menu/Next";
    static constexpr const char* RetryButton = "Level Canvas/Defeat Menu/Retry";
    // Real seconds a menu button has been shown before the bot presses it, as a player takes in the
    // menu first, and between presses while it stays shown, so that a press that did not take is
    // made again.
    static constexpr double MenuPressDelay = 1.0;

    BotPlayer(platform::Engine& engine, BotSettings settings);

    void SceneUnloaded(platform::Scene& scene) override;
    void OnInput() override;

private:
    struct Aim {
        const game::Enemy* enemy = nullptr;
        const platform::SceneObject* mark = nullptr;
        platform::Vec2 point{0.0f};  // where the camera sees the mark
    };

    void TapToStart();
    // With `continueAfterOutcome`: presses NEXT or RETRY once it has been shown for a while.
    void PressMenuButton();
    void AimWhenReady();
    bool WeaponReady() const;
    // The first living enemy of the group, in group order, with an aim mark in view; one of its
    // marks in view, drawn at random.
    std::optional<Aim> ChooseAim();
    // Uniform over the disc of the error's radius around the point.
    platform::Vec2 Stray(platform::Vec2 point);
    void Tap(platform::Vec2 point, const Aim* aim);

    platform::Engine& _engine;
    BotSettings _settings;
    platform::Random _random;
    game::PlayerAttackController* _controller = nullptr;
    bool _searchedController = false;
    bool _tappedToStart = false;
    double _openingTapAt = OpeningTapAt;        // real seconds since the run began
    std::optional<double> _menuShownSince;      // real seconds since the run began
    std::optional<double> _readySince;  // real seconds since the run began
    std::vector<Aim> _inView;           // ChooseAim's marks in view, kept to reuse its buffer
};

}  // namespace app
