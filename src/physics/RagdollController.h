#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

class RagdollBone;

// Owns a character's bones and switches them between following the animation (kinematic, the
// animation on) and falling as a ragdoll (dynamic, the animation off). The bone list is authored
// with the character.
class RagdollController : public platform::Behaviour {
public:
    // Room for a humanoid skeleton's bones without growing.
    static constexpr std::size_t ExpectedBoneCount = 15;

    static void Reflect(platform::TypeBuilder<RagdollController>& type);

    RagdollController() { _ragdollBones.reserve(ExpectedBoneCount); }

    const std::vector<RagdollBone*>& RagdollBones() const { return _ragdollBones; }

    // true: the animation stops and the bones fall; false: the animation drives kinematic bones.
    void SetRagdollActive(bool value);

private:
    platform::AnimationController* _animator = nullptr;
    platform::SceneObject* _skeletonArmature = nullptr;
    std::vector<RagdollBone*> _ragdollBones;
};

}  // namespace game
