/*
 * Turns pointer presses into the opening camera flight and into shots. The first press builds the
 * two flight actions and hands them to the camera controller, which runs them; they raise FirstTap
 * and StartGame on the events hub. Each press then goes on to the checks before Shoot.
 */
#include "flow/TapHandler.h"

#include "camera/SpiralCameraContoller.h"
#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "platform/core/PointerQueue.h"
#include "platform/engine/Engine.h"

namespace game {

void TapHandler::Reflect(platform::TypeBuilder<TapHandler>& type) {
    type.Property("GameStarted", &TapHandler::GameStarted);
}

void TapHandler::OnStart() {
    // Either lookup may find nothing, so both pointers are tested before use.
    _attackController = GetEngine().FindComponent<PlayerAttackController>();
    _spiralCameraContoller = GetEngine().FindComponent<SpiralCameraContoller>();
}

void TapHandler::OnPointerDown(const platform::PointerEventData& pointer) {
    if (!_gameStarted) {
        // Nothing here sets the flag back, so a handler starts at most one flight.
        _gameStarted = true;
        _beginAction =
            std::make_unique<CustomCoroutine<>>(*this, &TapHandler::FirstCameraAction, "FirstCameraAction");
        _endingAction =
            std::make_unique<CustomCoroutine<>>(*this, &TapHandler::FinalCameraAction, "FinalCameraAction");
        if (_spiralCameraContoller != nullptr) {
            // The flight gets raw pointers, so both actions must already be stored in the members.
            _spiralCameraContoller->StartRoutine(_spiralCameraContoller->SetCameraPosition(
                _spiralCameraContoller->DefaultCameraPosition(),
                _spiralCameraContoller->DefaultAxisRotation(), _beginAction.get(), _endingAction.get()));
        }
    }
    // The null test comes first because the other conditions call through the pointer.
    if (_attackController == nullptr || !_attackController->AimPathAssigned() ||
        !_attackController->ReadyToShoot() || _attackController->WeaponReloading()) {
        return;
    }
    _attackController->Shoot({pointer.position.x, pointer.position.y, 0.0f});
}

platform::Routine TapHandler::FirstCameraAction() {
    co_await platform::NextFrame();
    if (EventsManager::Instance != nullptr) {
        EventsManager::Instance->FirstTap();
    }
}

platform::Routine TapHandler::FinalCameraAction() {
    co_await platform::NextFrame();
    if (EventsManager::Instance != nullptr) {
        EventsManager::Instance->StartGame();
    }
}

}  // namespace game
