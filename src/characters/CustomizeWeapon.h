#pragma once

#include <memory>

#include "characters/CustomizeElement.h"
#include "platform/anim/AnimationSet.h"

namespace game {

class FiringSystem;

// A hand weapon: the character's animations for holding it and the firing system its shots come
// from.
class CustomizeWeapon : public CustomizeElement {
public:
    static void Reflect(platform::TypeBuilder<CustomizeWeapon>& type);

    const std::shared_ptr<const platform::AnimationSet>& AppropriateController() const {
        return _appropriateController;
    }
    game::FiringSystem* FiringSystem() const { return _fireSystem; }
    platform::SceneObject* Aim() const { return _aim; }

private:
    std::shared_ptr<const platform::AnimationSet> _appropriateController;
    game::FiringSystem* _fireSystem = nullptr;
    platform::SceneObject* _aim = nullptr;
};

}  // namespace game
