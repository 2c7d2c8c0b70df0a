/*
 * Turns the hub's start, defeat and victory events into what the player sees. Defeat and victory
 * start the same timed routine, EnableMenu, through one shared handle and differ just in the menu
 * they pass; after the waits, FillMenu tells the outcome from that menu's actual type. OnStart
 * must have run before either is called, since it creates the handle.
 */
#include "ui/MenusController.h"

#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/engine/Engine.h"
#include "ui/DefeatMenu.h"
#include "ui/LevelTitle.h"
#include "ui/VictoryMenu.h"

namespace game {

void MenusController::Reflect(platform::TypeBuilder<MenusController>& type) {
    type.Field("_defeatMenu", &MenusController::_defeatMenu)
        .Field("_victoryMenu", &MenusController::_victoryMenu)
        .Field("_levelTitle", &MenusController::_levelTitle)
        .Field("_homeButton", &MenusController::_homeButton)
        .Field("_blackout", &MenusController::_blackout)
        .Method("Defeat", &MenusController::Defeat)
        .Method("Victory", &MenusController::Victory)
        .Method("EnablePauseButton", &MenusController::EnablePauseButton);
}

void MenusController::OnStart() {
    if (EventsManager* hub = EventsManager::Instance; hub != nullptr) {
        _defeat = hub->OnDefeat.Subscribe(this, &MenusController::Defeat);
        _victory = hub->OnVictory.Subscribe(this, &MenusController::Victory);
        _startGame = hub->OnStartGame.Subscribe(this, &MenusController::EnablePauseButton);
    }
    _enableMenu = std::make_unique<EnableMenuHandle>(*this, &MenusController::EnableMenu, "EnableMenu");
    // Looked up once; if no player is found, the victory menu is given a kill count of 0.
    _player = GetEngine().FindComponent<Player>();
}

void MenusController::OnDestroyed() {
    // From here on the hub's events no longer call into this controller, which is going away.
    _defeat.Disconnect();
    _victory.Disconnect();
    _startGame.Disconnect();
}

// Defeat(2) brings the menu up about 2.7 real seconds later: 2 before the blackout and 0.7 after
// it. Without a blackout it comes after 2.
void MenusController::Defeat(float delay) { _enableMenu->Start(delay, BlackoutDelay, _defeatMenu, _blackout); }

void MenusController::Victory(float delay) { _enableMenu->Start(delay, BlackoutDelay, _victoryMenu, _blackout); }

void MenusController::EnablePauseButton() {
    if (_homeButton != nullptr) {
        _homeButton->Object().SetActive(true);
        _homeButton->SetTrigger("PauseButtonAppear");
    }
}

// The arguments are taken by value, so they live in the coroutine's frame and last across the
// waits; a reference could outlive what it refers to.
platform::Routine MenusController::EnableMenu(float startDelay, float blackoutDelay, Menu* menu,
                                              platform::AnimationController* blackout) {
    co_await platform::RealSeconds(startDelay);
    if (_homeButton != nullptr) {
        _homeButton->SetTrigger("PauseButtonDisappear");
    }
    if (blackout != nullptr) {
        blackout->Object().SetActive(true);
        blackout->SetTrigger("ScreenBlackout");
        co_await platform::RealSeconds(blackoutDelay);
    }
    if (menu != nullptr) {
        // Filled before it is switched on, so a victory menu has its kill count by the time it
        // shows.
        FillMenu(*menu);
        menu->Object().SetActive(true);
        menu->EnableMenu();
    }
}

void MenusController::FillMenu(Menu& menu) {
    // The kill count is set even when there is no title. A menu of neither type passes through
    // unchanged.
    if (auto* victory = dynamic_cast<VictoryMenu*>(&menu)) {
        victory->SetKillCount(_player != nullptr ? _player->KillCount() : 0);
        if (_levelTitle != nullptr) {
            _levelTitle->EnableVictoryTitle();
        }
    } else if (dynamic_cast<DefeatMenu*>(&menu) != nullptr && _levelTitle != nullptr) {
        _levelTitle->EnableDefeatTitle();
    }
}

}  // namespace game
