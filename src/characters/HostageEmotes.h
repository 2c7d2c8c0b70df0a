#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

// The two pop-ups above a hostage: the call for help and the happy face once saved. Both play the
// triggers "Appear" and "Disappear".
class HostageEmotes : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<HostageEmotes>& type);

    void EnableHappyEmote();
    // Only an emote whose object is itself switched on is told to disappear.
    void DisableAllEmotes();

private:
    platform::AnimationController* _helpEmote = nullptr;
    platform::AnimationController* _happyEmote = nullptr;
};

}  // namespace game
