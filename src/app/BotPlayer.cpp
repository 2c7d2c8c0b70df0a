/*
 * Plays by pushing taps into the engine. An OnInput call first deals with the opening tap; once
 * that is done, calls aim at enemies when the kind is Aim and press menu buttons when the bot is
 * to go on after an outcome. Waits run on the engine's real clock from a stored start time, which
 * is cleared when the awaited condition breaks, so the condition has to hold through the whole
 * wait. SceneUnloaded clears this state for the next scene.
 */
#include "app/BotPlayer.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/PointerTargets.h"
#include "characters/Enemy.h"
#include "combat/PlayerAttackController.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace app {

namespace {

// The real clock sums frame deltas, so 15 frames of 1/60 s may come to a hair under 0.25 s; this
// keeps such a wait from lasting a frame more than asked.
constexpr double ClockTolerance = 1e-9;
constexpr float FullTurnDegrees = 360.0f;

nlohmann::ordered_json PointJson(platform::Vec2 point) {
    return nlohmann::ordered_json::array({point.x, point.y});
}

}  // namespace

// One generator serves both the choice of mark and the stray, so adding, dropping or reordering a
// draw changes every later shot of a seeded game.
BotPlayer::BotPlayer(platform::Engine& engine, BotSettings settings) : _engine(engine), _settings(settings) {
    _random.Seed(_settings.seed);
}

// The controller was found in the old scene, so its pointer must not outlive it; clearing the
// search flag makes AimWhenReady look again.
void BotPlayer::SceneUnloaded(platform::Scene&) {
    _controller = nullptr;
    _searchedController = false;
    _readySince.reset();
    _menuShownSince.reset();
    // An unload before the first tap leaves the planned time as it is.
    if (_settings.continueAfterOutcome && _tappedToStart) {
        // The next level waits for its own opening tap, as the first one did.
        _tappedToStart = false;
        _openingTapAt = _engine.GetTime().RealSinceStart() + OpeningTapAt;
    }
}

void BotPlayer::OnInput() {
    if (!_tappedToStart) {
        TapToStart();
        return;
    }
    if (_settings.kind == BotKind::Aim) {
        AimWhenReady();
    }
    if (_settings.continueAfterOutcome) {
        PressMenuButton();
    }
}

void BotPlayer::TapToStart() {
    if (_engine.GetTime().RealSinceStart() + ClockTolerance < _openingTapAt) {
        return;
    }
    _tappedToStart = true;
    Tap(_engine.ScreenSize() * 0.5f, nullptr);
}

void BotPlayer::PressMenuButton() {
    std::string hidden;
    // The next button wins over the retry button when both can be pressed.
    std::optional<platform::Vec2> point = ScreenPointOfElement(_engine, NextButton, hidden);
    if (!point) {
        point = ScreenPointOfElement(_engine, RetryButton, hidden);
    }
    if (!point) {
        _menuShownSince.reset();
        return;
    }
    const double now = _engine.GetTime().RealSinceStart();
    if (!_menuShownSince) {
        _menuShownSince = now;
    }
    if (now - *_menuShownSince + ClockTolerance < MenuPressDelay) {
        return;
    }
    // Restarts the wait, so a button that stays on screen is pressed again only after another
    // MenuPressDelay, not at every call.
    _menuShownSince = now;
    PushTap(_engine, *point);
    if (_engine.GetTrace().Wants("bot")) {
        _engine.GetTrace().Write("bot", {{"what", "menu"}, {"point", PointJson(*point)}});
    }
}

void BotPlayer::AimWhenReady() {
    // Searches once a scene, even if nothing is found; the controller then stays null and
    // WeaponReady false until the next unload.
    if (!_searchedController) {
        _searchedController = true;
        _controller = _engine.FindComponent<game::PlayerAttackController>();
    }
    if (!WeaponReady()) {
        _readySince.reset();
        return;
    }
    const double now = _engine.GetTime().RealSinceStart();
    if (!_readySince) {
        _readySince = now;
    }
    // With a reaction of 0.25 and a weapon ready since 10.0, the first call at 10.25 or later
    // shoots.
    if (now - *_readySince + ClockTolerance < _settings.reaction) {
        return;
    }
    // Tapped or not, the bot reacts anew: a shot clears the readiness, and with no enemy in view it
    // looks again after another reaction time.
    _readySince.reset();
    if (const std::optional<Aim> aim = ChooseAim()) {
        Tap(Stray(aim->point), &*aim);
    }
}

// The null check must come first, as the other tests go through the pointer. The camera check is
// what lets ChooseAim dereference the camera.
bool BotPlayer::WeaponReady() const {
    return _controller != nullptr && _controller->InCombat() && _controller->AimPathAssigned() &&
           _controller->ReadyToShoot() && !_controller->WeaponReloading() &&
           _controller->FirstPersonCamera() != nullptr;
}

// Takes the first living enemy, in the controller's order, with a mark in view, then draws one of
// its visible marks. Nothing is drawn when no mark is in view.
std::optional<BotPlayer::Aim> BotPlayer::ChooseAim() {
    const platform::Camera& camera = *_controller->FirstPersonCamera();
    for (const game::Target* target : _controller->Targets()) {
        const auto* enemy = dynamic_cast<const game::Enemy*>(target);
        if (enemy == nullptr || enemy->IsDead()) {
            continue;
        }
        // Emptied for each enemy, so that the draw below picks among one enemy's marks.
        _inView.clear();
        for (const platform::SceneObject* mark : enemy->AimMarks()) {
            if (mark == nullptr) {
                continue;
            }
            if (const auto point = VisibleScreenPoint(_engine, camera, mark->GetTransform().Position())) {
                _inView.push_back({enemy, mark, *point});
            }
        }
        if (!_inView.empty()) {
            return _inView[static_cast<std::size_t>(
                _random.Range(0, static_cast<std::int32_t>(_inView.size())))];
        }
    }
    return std::nullopt;
}

platform::Vec2 BotPlayer::Stray(platform::Vec2 point) {
    // Returns before drawing, so an error of 0 uses up no random numbers.
    if (_settings.error <= 0.0) {
        return point;
    }
    // The square root of a uniform draw spreads the taps evenly over the disc's area.
    const float radius = static_cast<float>(_settings.error) * std::sqrt(_random.Value());
    const float angle = glm::radians(_random.Range(0.0f, FullTurnDegrees));
    return point + radius * platform::Vec2(std::cos(angle), std::sin(angle));
}

// The tap goes out before the trace is consulted, so tracing does not alter play. A null aim marks
// the opening tap.
void BotPlayer::Tap(platform::Vec2 point, const Aim* aim) {
    PushTap(_engine, point);
    platform::Trace& trace = _engine.GetTrace();
    if (!trace.Wants("bot")) {
        return;
    }
    nlohmann::ordered_json fields = {{"what", aim != nullptr ? "shot" : "start"},
                                     {"point", PointJson(point)}};
    if (aim != nullptr) {
        fields["target"] = aim->enemy->Object().Path();
        fields["mark"] = aim->mark->Path();
        // The mark's own point, before the stray; "point" above is where the tap went, so the two
        // differ by the stray.
        fields["markPoint"] = PointJson(aim->point);
    }
    trace.Write("bot", std::move(fields));
}

}  // namespace app
