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
// with the character; a controller authored with a skeleton but no bones finds them itself when it
// is created, so the character's start sees the complete list either way.
class RagdollController : public platform::Behaviour {
public:
    // Room for a humanoid skeleton's bones without growing.
    static constexpr std::size_t ExpectedBoneCount = 15;

    static void Reflect(platform::TypeBuilder<RagdollController>& type);

    RagdollController() { _ragdollBones.reserve(ExpectedBoneCount); }

    const std::vector<RagdollBone*>& RagdollBones() const { return _ragdollBones; }

    // true: the animation stops and the bones fall; false: the animation drives kinematic bones.
    void SetRagdollActive(bool value);
    // Rebuilds the bone list from every rigid body at or below the skeleton's root (active objects,
    // in hierarchy order), giving each bone its RagdollBone and, unless it is tagged "Item", its
    // BodyPart; then the animation drives the kinematic bones.
    void FillBonesList();

    void OnCreate() override;

private:
    platform::AnimationController* _animator = nullptr;
    platform::SceneObject* _skeletonArmature = nullptr;
    std::vector<RagdollBone*> _ragdollBones;
};

}  // namespace game
