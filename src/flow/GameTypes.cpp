/*
 * Ties ten component classes to the text names under which the type registry knows them, in one
 * call that must run before these types are looked up by name.
 */
#include "flow/GameTypes.h"

#include "camera/LightRotation.h"
#include "camera/RotateToCamera.h"
#include "camera/SpiralCameraContoller.h"
#include "combat/PlayerAttackController.h"
#include "flow/ButtonsActions.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "flow/TapHandler.h"
#include "platform/data/TypeRegistry.h"
#include "ui/CustomButton.h"
#include "ui/LevelTitle.h"

namespace game {

// The string is independent of the C++ class name: renaming a class leaves its registered name as
// it was, so change a string only together with whatever refers to it.
void RegisterGameTypes(platform::TypeRegistry& types) {
    types.Register<EventsManager>("EventsManager");
    types.Register<LevelManager>("LevelManager");
    types.Register<ButtonsActions>("ButtonsActions");
    types.Register<TapHandler>("TapHandler");
    types.Register<PlayerAttackController>("PlayerAttackController");
    types.Register<SpiralCameraContoller>("SpiralCameraContoller");
    types.Register<LightRotation>("LightRotation");
    types.Register<RotateToCamera>("RotateToCamera");
    types.Register<LevelTitle>("LevelTitle");
    types.Register<CustomButton>("CustomButton");
}

}  // namespace game
