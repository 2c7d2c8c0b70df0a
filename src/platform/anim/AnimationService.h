#pragma once

#include <vector>

#include "platform/engine/EngineService.h"

namespace platform {

class AnimationController;
class Time;

// Advances every live animation controller once a frame, in the animation phase (after the frame's
// routines), by the scaled or real delta of the frame as each controller's mode says. Controllers
// join when they are enabled and leave when they are disabled; they are advanced in the order they
// joined. A controller that joins during the phase is first advanced in the next frame.
class AnimationService : public EngineService {
public:
    explicit AnimationService(Time& time) : _time(time) {}

    void Join(AnimationController& controller);
    void Leave(AnimationController& controller);
    const std::vector<AnimationController*>& Controllers() const { return _controllers; }

    void OnAnimation() override;

private:
    Time& _time;
    std::vector<AnimationController*> _controllers;
    std::vector<AnimationController*> _pass;  // the phase's copy; leavers are cleared from it
};

}  // namespace platform
