/*
 * Keeps a tally of a run by listening to the loaded level. OnInput looks for the hub and the
 * controller and subscribes to them, the subscriptions count kills and timed-out phases and decide
 * the outcome, and OnEndOfFrame polls the weapon for shots. SceneUnloaded drops the connections
 * and pointers but keeps the totals, the start time and the outcome, so the figures run on across
 * scene loads.
 */
#include "app/LevelOutcome.h"

#include <iomanip>
#include <sstream>

#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "platform/engine/Engine.h"

namespace app {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Victory:
            return "victory";
        case Outcome::DefeatHero:
            return "defeat-hero";
        case Outcome::DefeatHostage:
            return "defeat-hostage";
        case Outcome::None:
            break;
    }
    return "none";
}

LevelOutcome::LevelOutcome(platform::Engine& engine) : _engine(engine), _time(engine.GetTime()) {}

void LevelOutcome::SceneUnloaded(platform::Scene&) {
    _victory.Disconnect();
    _defeat.Disconnect();
    _hostageDie.Disconnect();
    _enemyDie.Disconnect();
    _combatEnd.Disconnect();
    _hub = nullptr;
    _controller = nullptr;
    _searchedController = false;
    _wasReloading = false;
}

void LevelOutcome::OnInput() {
    if (_hub == nullptr && game::EventsManager::Instance != nullptr) {
        HookHub(*game::EventsManager::Instance);
    }
    if (_hub != nullptr && !_searchedController) {
        // Set before the search, so a level without a controller is searched once and not again
        // every frame.
        _searchedController = true;
        if (auto* controller = _engine.FindComponent<game::PlayerAttackController>()) {
            HookController(*controller);
        }
    }
}

void LevelOutcome::OnEndOfFrame() {
    if (_controller == nullptr) {
        return;
    }
    const bool reloading = _controller->WeaponReloading();
    // Only the change from false to true counts: a flag that stays up for 30 frames is one shot.
    if (reloading && !_wasReloading) {
        ++_shots;
    }
    _wasReloading = reloading;
}

double LevelOutcome::LevelSeconds() const {
    if (!_levelStart) {
        return 0.0;
    }
    // The clock stops at the decision; until then each call gives a larger value.
    return _decidedAt.value_or(Now()) - *_levelStart;
}

nlohmann::ordered_json LevelOutcome::EndFields() const {
    return {{"outcome", OutcomeName(_outcome)},
            {"kills", _kills},
            {"shots", _shots},
            {"timeouts", _timedOutPhases},
            {"levelSeconds", LevelSeconds()}};
}

std::string LevelOutcome::Summary() const {
    std::ostringstream text;
    text << OutcomeName(_outcome) << ", " << _kills << " kills, " << _shots << " shots, level time "
         << std::fixed << std::setprecision(2) << LevelSeconds() << " s";
    return text.str();
}

void LevelOutcome::HookHub(game::EventsManager& hub) {
    _hub = &hub;
    // A later level finds the start already set, so the time covers every level of the run.
    if (!_levelStart) {
        _levelStart = Now();
    }
    _victory = hub.OnVictory.Subscribe([this](float) { Decide(Outcome::Victory); });
    _defeat = hub.OnDefeat.Subscribe([this](float) {
        // Relies on OnHostageDie having set the flag first; without it the defeat is put down to
        // the hero.
        Decide(_hostageDying ? Outcome::DefeatHostage : Outcome::DefeatHero);
        _hostageDying = false;
    });
    _hostageDie = hub.OnHostageDie.Subscribe([this]() { _hostageDying = true; });
    _enemyDie = hub.OnEnemyDie.Subscribe([this]() { ++_kills; });
}

void LevelOutcome::HookController(game::PlayerAttackController& controller) {
    _controller = &controller;
    // Starts from the flag's present state, so a reload already under way is not counted as a
    // shot.
    _wasReloading = controller.WeaponReloading();
    // The phase raises OnCombatEnd before it looks at who is left: enemies still in the group mean
    // its time ran out.
    _combatEnd = controller.OnCombatEnd.Subscribe([this]() {
        if (_controller->HaveEnemies()) {
            ++_timedOutPhases;
        }
    });
}

void LevelOutcome::Decide(Outcome outcome) {
    // The first outcome stands: a defeat raised after a victory changes neither the result nor the
    // time.
    if (Decided()) {
        return;
    }
    _outcome = outcome;
    _decidedAt = Now();
}

double LevelOutcome::Now() const {
    return _time.RealSinceStart();
}

}  // namespace app
