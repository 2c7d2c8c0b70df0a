#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

class DefeatMenu;
class LevelTitle;
class Menu;
class Player;
class VictoryMenu;

// The screens that frame a level: the pause button once the game starts, and at the level's end the
// end-of-level sequence — after the event's delay the pause button leaves, the screen darkens, the
// title takes the outcome and the victory or defeat menu comes up. Every wait is in real time, so
// the slow motion of combat does not stretch it.
class MenusController : public platform::Behaviour {
public:
    using EnableMenuHandle = CustomCoroutine<float, float, Menu*, platform::AnimationController*>;

    // Real seconds between the blackout's start and the menu's.
    static constexpr float BlackoutDelay = 0.7f;

    static void Reflect(platform::TypeBuilder<MenusController>& type);

    void OnStart() override;
    void OnDestroyed() override;

    void Defeat(float delay);
    void Victory(float delay);
    void EnablePauseButton();

    // The end-of-level sequence; a missing blackout is skipped, and the menu follows the start delay.
    platform::Routine EnableMenu(float startDelay, float blackoutDelay, Menu* menu,
                                 platform::AnimationController* blackout);

private:
    // Writes the outcome into the title; a victory menu first takes the hero's kill count as it is now.
    void FillMenu(Menu& menu);

    DefeatMenu* _defeatMenu = nullptr;
    VictoryMenu* _victoryMenu = nullptr;
    LevelTitle* _levelTitle = nullptr;
    platform::AnimationController* _homeButton = nullptr;
    platform::AnimationController* _blackout = nullptr;
    Player* _player = nullptr;
    std::unique_ptr<EnableMenuHandle> _enableMenu;

    platform::EventConnection _defeat;
    platform::EventConnection _victory;
    platform::EventConnection _startGame;
};

}  // namespace game
