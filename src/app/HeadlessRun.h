#pragma once

#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/InputScript.h"
#include "app/Options.h"
#include "platform/engine/Engine.h"

namespace app {

// A run without a window: the engine ticks with a fixed frame delta, so every run of the same
// scene with the same input and preferences is identical, frame by frame.
class HeadlessRun {
public:
    // Reads the input script and opens the trace; false with a message in `error` when either fails.
    bool Prepare(const RunOptions& options, std::string& error);
    // Loads the start scene and runs the frames; the exit status: 0, or 1 when the scene is refused.
    int Execute(std::ostream& out, std::ostream& err);

    platform::Engine& GetEngine() { return *_engine; }
    bool TraceToStandardOutput() const { return _traceToStandardOutput; }

private:
    void ApplyDueInput();
    std::uint64_t FrameTarget() const;

    RunOptions _options;
    std::optional<InputScript> _input;
    std::ofstream _traceFile;
    bool _traceToStandardOutput = false;
    std::unique_ptr<platform::Engine> _engine;
};

// Feeds one scripted action to the engine: keys to the keyboard, taps and clicks to the pointer queue.
void ApplyInputAction(platform::Engine& engine, const InputAction& action);

}  // namespace app
