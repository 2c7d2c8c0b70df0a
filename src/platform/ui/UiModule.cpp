#include "platform/ui/UiModule.h"

#include "platform/core/Engine.h"

namespace platform {

void InstallUi(Engine& /*engine*/) {}

}  // namespace platform
