#pragma once

#include "app/Replay.h"
#include "platform/engine/EngineService.h"

namespace platform {
class Engine;
}

namespace app {

// Records a run into a Replay. Placed first in the input phase, it sees what the window gave the
// frame before the input script and the bot add theirs (those are replayed from the script and the
// bot settings, not from their taps): the frame's real delta as the engine took it, the pointer
// presses and releases waiting in the queue, the keys down and a changed screen size. After each
// frame whose real time passes a whole second it keeps a checkpoint of the trace's hash.
class Recorder : public platform::EngineService {
public:
    // `start` holds what the run starts from (version, scene, screen, preferences, bot, script).
    Recorder(platform::Engine& engine, Replay start);

    void OnInput() override;

    // The recording, once the run has written its last record (the `end` one).
    Replay Finish() const;

private:
    void KeepCheckpoint();
    void RecordInputs();

    platform::Engine& _engine;
    Replay _replay;
    platform::Vec2 _screen;
    double _previousReal = 0.0;  // real seconds at the end of the frame before
    double _nextCheckpointAt = 1.0;
};

}  // namespace app
