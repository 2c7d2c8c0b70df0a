#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class PlayerAttackController;
class SpiralCameraContoller;

// The one receiver of screen taps in a level, on the full-screen tap surface. The first tap starts
// the opening camera flight, whose two actions announce the first tap and then the start of the
// game on the hub; every tap, the first included, is offered to the attack controller.
class TapHandler : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<TapHandler>& type);

    void OnStart() override;
    void OnPointerDown(const platform::PointerEventData& pointer) override;

    bool GameStarted() const { return _gameStarted; }

    platform::Routine FirstCameraAction();
    platform::Routine FinalCameraAction();

private:
    PlayerAttackController* _attackController = nullptr;
    SpiralCameraContoller* _spiralCameraContoller = nullptr;
    bool _gameStarted = false;
    // The flight's actions run on this handler; it keeps them for as long as a run may need them.
    std::unique_ptr<CustomCoroutine<>> _beginAction;
    std::unique_ptr<CustomCoroutine<>> _endingAction;
};

}  // namespace game
