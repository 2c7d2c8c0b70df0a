#pragma once

#include "platform/core/SceneObject.h"

namespace game {

// A character that notices the hero when the hero sets off toward it.
class ICallReaction {
public:
    virtual ~ICallReaction() = default;

    // target: the point to turn toward (the hero's mark).
    virtual void CallReaction(platform::SceneObject* target) = 0;
};

}  // namespace game
