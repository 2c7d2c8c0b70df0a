// Input scripts: loaded from their file and their actions handed out over a run's frames.
#include "FuzzInput.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::WriteInput("input/fuzz.json", data, size);
    platform::LoadErrors errors;
    if (auto script = app::InputScript::Load(file, errors)) {
        // A minute of frames at 60 a second, past any reasonable script's end.
        for (std::uint64_t frame = 1; frame <= 3600 && !script->Empty(); ++frame) {
            script->TakeDue(frame, static_cast<double>(frame) / 60.0);
        }
    }
    return 0;
}
