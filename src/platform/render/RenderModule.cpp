/*
 * Makes the render components known to the engine's type registry by name, then adds the service
 * that live cameras and trails join.
 */
#include "platform/render/RenderModule.h"

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderService.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace platform {

RenderService& InstallRender(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.Register<Camera>("Camera");
    types.Register<Renderer>("Renderer");
    // The second type argument names the base: the material fields are reflected once, by
    // Renderer, and these subclasses reflect just what they add.
    types.Register<MeshRenderer, Renderer>("MeshRenderer");
    types.Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer");
    types.Register<TrailRenderer, Renderer>("TrailRenderer");
    types.Register<Light>("Light");
    types.Register<PostProcessVolume>("PostProcessVolume");
    return engine.AddService<RenderService>(engine);
}

}  // namespace platform
