#pragma once

#include <functional>
#include <vector>

#include "platform/engine/EngineService.h"

namespace platform {

class AnimationController;
class Time;

// Advances every live animation controller once a frame, in the animation phase (after the frame's
// routines), by the scaled or real delta of the frame as each controller's mode says. Controllers
// join when they are enabled and leave when they are disabled; they are advanced in the order they
// joined. A controller that joins during the phase is first advanced in the next frame. While the
// engine is paused only the controllers that `RunsWhilePaused` accepts advance (the UI's, as the
// platform's setup decides); with no such test none does.
class AnimationService : public EngineService {
public:
    using PausedFilter = std::function<bool(const AnimationController&)>;

    explicit AnimationService(Time& time) : _time(time) {}

    void SetRunsWhilePaused(PausedFilter runsWhilePaused) { _runsWhilePaused = std::move(runsWhilePaused); }

    void Join(AnimationController& controller);
    void Leave(AnimationController& controller);
    const std::vector<AnimationController*>& Controllers() const { return _controllers; }

    void OnAnimation() override;

private:
    bool Advances(const AnimationController& controller) const;

    Time& _time;
    PausedFilter _runsWhilePaused;
    std::vector<AnimationController*> _controllers;
    std::vector<AnimationController*> _pass;  // the phase's copy; leavers are cleared from it
};

}  // namespace platform
