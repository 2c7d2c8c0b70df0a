/*
 * Keeps the list of enabled controllers and advances the live ones once per animation phase. Each
 * phase walks a copy, so Join and Leave may be called from within Advance; a joiner is then not in
 * the copy and waits for the next phase.
 */
#include "platform/anim/AnimationService.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/core/Time.h"

namespace platform {

void AnimationService::Join(AnimationController& controller) {
    if (std::find(_controllers.begin(), _controllers.end(), &controller) == _controllers.end()) {
        _controllers.push_back(&controller);
    }
}

void AnimationService::Leave(AnimationController& controller) {
    std::erase(_controllers, &controller);
    // Nulling rather than erasing keeps the running loop's indices in place, and the loop skips
    // the null instead of following a departed controller.
    std::replace(_pass.begin(), _pass.end(), &controller, static_cast<AnimationController*>(nullptr));
}

void AnimationService::OnAnimation() {
    // Events may enable, disable or swap controllers: the pass runs over a copy.
    _pass = _controllers;
    for (std::size_t i = 0; i < _pass.size(); ++i) {
        AnimationController* controller = _pass[i];
        if (controller == nullptr || !Advances(*controller)) {
            continue;
        }
        const bool realTime = controller->UpdateMode() == AnimationUpdateMode::RealTime;
        controller->Advance(realTime ? _time.RealDeltaTime() : _time.DeltaTime());
    }
    _pass.clear();
}

bool AnimationService::Advances(const AnimationController& controller) const {
    if (!controller.IsLive()) {
        return false;
    }
    return !_time.Paused() || (_runsWhilePaused && _runsWhilePaused(controller));
}

}  // namespace platform
