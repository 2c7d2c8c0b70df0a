/*
 * Feeds a recorded run's inputs back to the engine and compares the trace's hash with the recorded
 * ones. Each OnInput handles one frame, moving forward through the inputs and checkpoints, which
 * must therefore be in frame order; Finish makes the last comparison once the run is over.
 */
#include "app/ReplayInput.h"

#include "platform/engine/Engine.h"

namespace app {

ReplayInput::ReplayInput(platform::Engine& engine, const Replay& replay)
    : _engine(engine), _replay(replay), _screen(replay.screen) {}

void ReplayInput::OnInput() {
    CheckFrameBefore();
    // Must come before the recorded inputs are applied, or it would drop those as well.
    DropWindowInput();
    const std::uint64_t frame = _engine.GetTime().FrameCount();
    while (_nextInput < _replay.inputs.size() && _replay.inputs[_nextInput].frame == frame) {
        Apply(_replay.inputs[_nextInput]);
        ++_nextInput;
    }
    // Set on every frame, not only on a change, so a resized window cannot alter the replayed
    // size.
    _engine.SetScreenSize(_screen);
}

void ReplayInput::CheckFrameBefore() {
    const std::uint64_t previous = _engine.GetTime().FrameCount() - 1;
    if (_nextCheckpoint < _replay.checkpoints.size() && _replay.checkpoints[_nextCheckpoint].frame == previous) {
        Compare(previous, _replay.checkpoints[_nextCheckpoint].hash);
        ++_nextCheckpoint;
    }
}

// Only the first mismatch is kept; later hashes are not compared, so _lastMatched stays at the
// last good frame before it.
void ReplayInput::Compare(std::uint64_t frame, std::uint64_t expected) {
    if (_divergedBy) {
        return;
    }
    if (HashNow() == expected) {
        _lastMatched = frame;
    } else {
        _divergedBy = frame;
    }
}

void ReplayInput::DropWindowInput() {
    _engine.Pointer().Clear();
    _engine.GetKeyboard().EndFrame();
}

void ReplayInput::Apply(const ReplayInputEvent& event) {
    switch (event.kind) {
        case ReplayInputEvent::Kind::Pointer:
            _engine.Pointer().Push(event.pointer);
            return;
        case ReplayInputEvent::Kind::Key:
            _engine.GetKeyboard().Press(event.key);
            return;
        case ReplayInputEvent::Kind::Screen:
            _screen = event.screen;
            return;
    }
}

void ReplayInput::Finish() {
    Compare(_engine.GetTime().FrameCount(), _replay.hash);
    _finished = true;
}

std::uint64_t ReplayInput::HashNow() const {
    return _engine.GetTrace().Hash();
}

}  // namespace app
