/*
 * Makes the controller type known to the engine by name and creates the service that advances
 * controllers with the engine's time.
 */
#include "platform/anim/AnimationModule.h"

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationService.h"
#include "platform/engine/Engine.h"

namespace platform {

AnimationService& InstallAnimation(Engine& engine) {
    engine.Types().Register<AnimationController>("AnimationController");
    return engine.AddService<AnimationService>(engine.GetTime());
}

}  // namespace platform
