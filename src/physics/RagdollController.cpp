#include "physics/RagdollController.h"

#include "physics/RagdollBone.h"
#include "platform/anim/AnimationController.h"

namespace game {

void RagdollController::Reflect(platform::TypeBuilder<RagdollController>& type) {
    type.Field("_animator", &RagdollController::_animator)
        .Field("_skeletonArmature", &RagdollController::_skeletonArmature)
        .Field("_ragdollBones", &RagdollController::_ragdollBones);
}

void RagdollController::SetRagdollActive(bool value) {
    if (_animator != nullptr) {
        _animator->SetEnabled(!value);
    }
    for (RagdollBone* bone : _ragdollBones) {
        if (bone != nullptr) {
            bone->IgnorePhysics(!value);
        }
    }
}

}  // namespace game
