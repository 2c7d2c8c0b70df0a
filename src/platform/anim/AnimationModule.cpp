#include "platform/anim/AnimationModule.h"

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationService.h"
#include "platform/engine/Engine.h"

namespace platform {

void InstallAnimation(Engine& engine) {
    engine.Types().Register<AnimationController>("AnimationController");
    engine.AddService<AnimationService>(engine.GetTime());
}

}  // namespace platform
