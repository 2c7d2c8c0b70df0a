#include "platform/PlatformSetup.h"

#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationModule.h"
#include "platform/anim/AnimationService.h"
#include "platform/engine/Engine.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/EffectsService.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiService.h"

namespace platform {

void InstallPlatform(Engine& engine) {
    PhysicsWorld& physics = InstallPhysics(engine);
    RenderService& render = InstallRender(engine);
    UiService& ui = InstallUi(engine);
    AnimationService& animation = InstallAnimation(engine);
    EffectsService& effects = InstallEffects(engine);

    engine.RunInPhase(FramePhase::PhysicsStep, physics);
    // Pointer input reaches the UI before the every-frame calls read what it did.
    engine.RunInPhase(FramePhase::Frame, ui);
    // Particle effects emit from, and their contacts read, the poses that animation wrote.
    engine.RunInPhase(FramePhase::Animation, animation);
    engine.RunInPhase(FramePhase::Animation, effects);
    // A pause stops the world, not its menus: the controllers under a canvas keep animating.
    animation.SetRunsWhilePaused([](const AnimationController& controller) {
        return controller.Object().GetComponentInParent<Canvas>() != nullptr;
    });
    // The live trails are recorded once everything has moved.
    engine.RunInPhase(FramePhase::EndOfFrame, render);
}

}  // namespace platform
