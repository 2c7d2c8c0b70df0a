#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include "platform/core/EventConnection.h"
#include "platform/engine/EngineService.h"

namespace platform {
class Engine;
class Time;
}  // namespace platform

namespace game {
class EventsManager;
class PlayerAttackController;
}  // namespace game

namespace app {

// How a run's level ended: the first of victory or defeat that the level's hub announced.
enum class Outcome {
    None,           // the run ended before either
    Victory,        // the hero reached the last waypoint
    DefeatHero,     // the hero was shot
    DefeatHostage,  // a hostage died; its OnHostageDie comes just before the OnDefeat it causes
};

const char* OutcomeName(Outcome outcome);

// Follows the level of a run from the game's public state: hooks onto the loaded level's event hub
// and attack controller (again after every scene load) and tells how the level ended, how many
// enemies died, how many shots the hero fired, how many combat phases ran out of time with enemies
// alive, and how long the level took. Read-only: it never changes the game.
class LevelOutcome : public platform::EngineService {
public:
    explicit LevelOutcome(platform::Engine& engine);

    void SceneUnloaded(platform::Scene& scene) override;
    // Hooks onto a level that has come to life since the last frame.
    void OnInput() override;
    // A shot starts the weapon's fire animation, the one thing that sets its reloading flag.
    void OnEndOfFrame() override;

    Outcome Result() const { return _outcome; }
    bool Decided() const { return _outcome != Outcome::None; }
    int Kills() const { return _kills; }
    int Shots() const { return _shots; }
    int TimedOutPhases() const { return _timedOutPhases; }
    // Real seconds from the first frame of the first level to the outcome, or to now while none
    // is decided; 0 when no level was loaded.
    double LevelSeconds() const;

    // The fields the run's `end` record adds after `frames`.
    nlohmann::ordered_json EndFields() const;
    // "victory, 5 kills, 7 shots, level time 38.25 s"
    std::string Summary() const;

private:
    void HookHub(game::EventsManager& hub);
    void HookController(game::PlayerAttackController& controller);
    void Decide(Outcome outcome);
    double Now() const;

    platform::Engine& _engine;
    const platform::Time& _time;
    game::EventsManager* _hub = nullptr;
    game::PlayerAttackController* _controller = nullptr;
    bool _searchedController = false;
    bool _wasReloading = false;
    bool _hostageDying = false;  // an OnHostageDie whose OnDefeat has not come yet
    Outcome _outcome = Outcome::None;
    std::optional<double> _levelStart;  // real seconds since the run began
    std::optional<double> _decidedAt;
    int _kills = 0;
    int _shots = 0;
    int _timedOutPhases = 0;
    platform::EventConnection _victory;
    platform::EventConnection _defeat;
    platform::EventConnection _hostageDie;
    platform::EventConnection _enemyDie;
    platform::EventConnection _combatEnd;
};

}  // namespace app
