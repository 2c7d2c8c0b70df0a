/*
 * Puts the UI component types into the engine's type registry under the names given here, then
 * adds the UI service, constructed with that same engine, and returns the service to the caller.
 */
#include "platform/ui/UiModule.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiService.h"

namespace platform {

UiService& InstallUi(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.Register<Canvas>("Canvas");
    types.Register<LayoutTransform>("LayoutTransform");
    types.Register<Image>("Image");
    types.Register<TextLabel>("TextLabel");
    types.Register<Button>("Button");
    return engine.AddService<UiService>(engine);
}

}  // namespace platform
