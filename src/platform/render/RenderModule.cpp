#include "platform/render/RenderModule.h"

#include "platform/core/Engine.h"

namespace platform {

void InstallRender(Engine& /*engine*/) {}

}  // namespace platform
