#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
class TextLabel;
}  // namespace platform

namespace game {

// The heading of a level: the level's word and number from the start, and at the end the outcome,
// animated in with its background.
class LevelTitle : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<LevelTitle>& type);

    void OnStart() override;

    // "LEVEL 12" with the default word.
    void SetLevelNumber(int number);
    void EnableVictoryTitle();
    void EnableDefeatTitle();
    void DisableTitle();

private:
    void EnableTitle();

    platform::TextLabel* _levelNumber = nullptr;
    platform::TextLabel* _stateName = nullptr;
    platform::AnimationController* _backgroundAnimator = nullptr;
    platform::AnimationController* _stateNameAnimator = nullptr;
    std::string _levelName = "LEVEL";
    std::string _defeatName = "FAILED";
    std::string _victoryName = "COMPLETED";
};

}  // namespace game
