#include "platform/PlatformSetup.h"

#include "platform/anim/AnimationModule.h"
#include "platform/engine/Engine.h"
#include "platform/fx/EffectsModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/UiModule.h"

namespace platform {

void InstallPlatform(Engine& engine) {
    // The frame calls services in this order: physics steps first, then pointer input (UI), then
    // animation, then particle effects, whose contacts read the world after animation moved it.
    InstallPhysics(engine);
    InstallRender(engine);
    InstallUi(engine);
    InstallAnimation(engine);
    InstallEffects(engine);
}

}  // namespace platform
