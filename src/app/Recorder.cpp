/*
 * Collects a run frame by frame: each OnInput first keeps a checkpoint of the frame before if one
 * is due, then appends this frame's delta and inputs. One delta is added per call, so the length
 * of that list is the number of frames recorded.
 */
#include "app/Recorder.h"

#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"

namespace app {

// _screen is read from _replay because `start` has been moved from by then; this relies on _replay
// being declared before _screen.
Recorder::Recorder(platform::Engine& engine, Replay start)
    : _engine(engine), _replay(std::move(start)), _screen(_replay.screen) {}

void Recorder::OnInput() {
    // Has to run before _previousReal is overwritten, since it needs the end time of the frame
    // before.
    KeepCheckpoint();
    const platform::Time& time = _engine.GetTime();
    _replay.deltas.push_back(time.FrameRealDelta());
    _previousReal = time.RealSinceStart();
    RecordInputs();
}

void Recorder::KeepCheckpoint() {
    const std::uint64_t previous = _engine.GetTime().FrameCount() - 1;
    if (previous == 0 || _previousReal < _nextCheckpointAt) {
        return;
    }
    _replay.checkpoints.push_back({previous, _engine.GetTrace().Hash()});
    // A frame ending at 2.4 s makes the next checkpoint due at 3.0; seconds skipped by a long
    // frame get none of their own.
    _nextCheckpointAt = std::floor(_previousReal) + 1.0;
}

void Recorder::RecordInputs() {
    const std::uint64_t frame = _engine.GetTime().FrameCount();
    if (_engine.ScreenSize() != _screen) {
        _screen = _engine.ScreenSize();
        ReplayInputEvent event{frame, ReplayInputEvent::Kind::Screen, {}, platform::Key::Space, _screen};
        _replay.inputs.push_back(event);
    }
    for (const platform::PointerInput& pointer : _engine.Pointer().Pending()) {
        _replay.inputs.push_back({frame, ReplayInputEvent::Kind::Pointer, pointer, platform::Key::Space, {}});
    }
    for (int index = 0; index < static_cast<int>(platform::Key::Count); ++index) {
        const auto key = static_cast<platform::Key>(index);
        if (_engine.GetKeyboard().WentDown(key)) {
            _replay.inputs.push_back({frame, ReplayInputEvent::Kind::Key, {}, key, {}});
        }
    }
}

Replay Recorder::Finish() const {
    Replay replay = _replay;
    replay.hash = _engine.GetTrace().Hash();
    return replay;
}

}  // namespace app
