#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/Replay.h"
#include "platform/engine/EngineService.h"

namespace platform {
class Engine;
}

namespace app {

// Feeds a replay's inputs to the engine, first in the input phase where the recording took them,
// and compares the trace's hash with the recording's checkpoints as the frames they name are done.
// What the window itself gives meanwhile (a replay shown in a window) is dropped, and the screen
// keeps the recorded size whatever the window's, so that only the recorded input plays.
class ReplayInput : public platform::EngineService {
public:
    ReplayInput(platform::Engine& engine, const Replay& replay);

    void OnInput() override;

    // After the last frame and its `end` record: compares the run's hash with the recorded one.
    void Finish();

    bool Matched() const { return _finished && !_divergedBy; }
    // The first checkpoint frame (or the last frame) whose hash differs: the run parted from the
    // recording in this frame or in one since the last frame that matched.
    std::optional<std::uint64_t> DivergedBy() const { return _divergedBy; }
    std::uint64_t LastMatched() const { return _lastMatched; }
    std::uint64_t HashNow() const;

private:
    void CheckFrameBefore();
    void Compare(std::uint64_t frame, std::uint64_t expected);
    void DropWindowInput();
    void Apply(const ReplayInputEvent& event);

    platform::Engine& _engine;
    const Replay& _replay;
    platform::Vec2 _screen;
    std::size_t _nextInput = 0;
    std::size_t _nextCheckpoint = 0;
    std::uint64_t _lastMatched = 0;
    std::optional<std::uint64_t> _divergedBy;
    bool _finished = false;
};

}  // namespace app
