#include "app/GameTypes.h"

#include "camera/LightRotation.h"
#include "camera/RotateToCamera.h"
#include "camera/SpiralCameraContoller.h"
#include "combat/AimPointsHandler.h"
#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimEvents.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/ButtonsActions.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "flow/TapHandler.h"
#include "platform/data/TypeRegistry.h"
#include "ui/CustomButton.h"
#include "ui/LevelTitle.h"
#include "weapons/FiringSystem.h"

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

    types.Register<game::AimPointsHandler>("AimPointsHandler");
    types.Register<game::WeaponAnimEvents>("WeaponAnimEvents");
    types.Register<game::WeaponAnimatorController>("WeaponAnimatorController");

    types.Register<game::FiringSystem>("FiringSystem");
}

}  // namespace app
