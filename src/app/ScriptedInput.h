#pragma once

#include "app/InputScript.h"
#include "platform/engine/EngineService.h"

namespace platform {
class Engine;
}

namespace app {

// Feeds an input script to the engine in the input phase of each frame: the frame's clock is set
// by then, so an action is due by the frame's own number and real time, and what it logs carries
// that frame's clock.
class ScriptedInput : public platform::EngineService {
public:
    ScriptedInput(platform::Engine& engine, InputScript script);

    void OnInput() override;

    // One action: keys to the keyboard, taps and clicks to the pointer queue as a press and a
    // release; a tap or click whose point cannot be found is logged as an error.
    void Apply(const InputAction& action);

private:
    platform::Engine& _engine;
    InputScript _script;
};

}  // namespace app
