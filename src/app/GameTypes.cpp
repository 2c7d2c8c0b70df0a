#include "app/GameTypes.h"

#include "camera/LightRotation.h"
#include "camera/RotateToCamera.h"
#include "camera/SpiralCameraContoller.h"
#include "characters/Character.h"
#include "characters/Target.h"
#include "combat/PlayerAttackController.h"
#include "flow/ButtonsActions.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "flow/TapHandler.h"
#include "path/BezierPoint.h"
#include "path/MoveAndAnimSpeedRatio.h"
#include "path/PlayerMovementController.h"
#include "path/PlayerRotateController.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "platform/data/TypeRegistry.h"
#include "ui/CustomButton.h"
#include "ui/LevelTitle.h"

namespace app {

void RegisterGameTypes(platform::TypeRegistry& types) {
    types.Register<game::EventsManager>("EventsManager");
    types.Register<game::LevelManager>("LevelManager");
    types.Register<game::ButtonsActions>("ButtonsActions");
    types.Register<game::TapHandler>("TapHandler");
    types.Register<game::PlayerAttackController>("PlayerAttackController");
    types.Register<game::SpiralCameraContoller>("SpiralCameraContoller");
    types.Register<game::LightRotation>("LightRotation");
    types.Register<game::RotateToCamera>("RotateToCamera");
    types.Register<game::LevelTitle>("LevelTitle");
    types.Register<game::CustomButton>("CustomButton");
    types.Register<game::BezierPoint>("BezierPoint");
    types.Register<game::MoveAndAnimSpeedRatio>("MoveAndAnimSpeedRatio");
    types.Register<game::PlayerMovementController>("PlayerMovementController");
    types.Register<game::PlayerRotateController>("PlayerRotateController");
    types.Register<game::Waypoint>("Waypoint");
    types.Register<game::WaypointsHandler>("WaypointsHandler");
    // A base type is registered before the types built on it.
    types.Register<game::Target>("Target");
    types.Register<game::Character, game::Target>("Character");
}

}  // namespace app
