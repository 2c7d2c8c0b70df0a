/*
 * Collects a character's bones and switches them, together with the animation, between animated
 * and falling. Creation builds the list only when none was authored, and building ends by putting
 * the new bones in the animated state. An authored list is left as it is until the first switch.
 */
#include "physics/RagdollController.h"

#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/RigidBody.h"

namespace game {

void RagdollController::Reflect(platform::TypeBuilder<RagdollController>& type) {
    type.Field("_animator", &RagdollController::_animator)
        .Field("_skeletonArmature", &RagdollController::_skeletonArmature)
        .Field("_ragdollBones", &RagdollController::_ragdollBones);
}

void RagdollController::OnCreate() {
    if (_ragdollBones.empty() && _skeletonArmature != nullptr) {
        FillBonesList();
    }
}

void RagdollController::SetRagdollActive(bool value) {
    // Animation enabled and bodies kinematic go together: true turns both off, so the animation
    // does not compete with physics for the bones.
    if (_animator != nullptr) {
        _animator->SetEnabled(!value);
    }
    for (RagdollBone* bone : _ragdollBones) {
        // An authored list can hold empty entries.
        if (bone != nullptr) {
            bone->IgnorePhysics(!value);
        }
    }
}

void RagdollController::FillBonesList() {
    _ragdollBones.clear();
    if (_skeletonArmature == nullptr) {
        return;
    }
    for (platform::RigidBody* body : _skeletonArmature->GetComponentsInChildren<platform::RigidBody>()) {
        platform::SceneObject& object = body->Object();
        auto* bone = object.GetComponent<RagdollBone>();
        // A component already there is reused, so filling the list again adds no second one.
        if (bone == nullptr) {
            bone = &object.AddComponent<RagdollBone>();
        }
        // An item (a held weapon) falls with the body but never takes a hit.
        if (object.GetComponent<BodyPart>() == nullptr && object.Tag() != "Item") {
            object.AddComponent<BodyPart>();
        }
        body->SetDetectionMode(platform::CollisionDetectionMode::Discrete);
        if (auto* joint = object.GetComponent<platform::CharacterJoint>()) {
            joint->SetEnableProjection(true);
        }
        _ragdollBones.push_back(bone);
    }
    SetRagdollActive(false);
}

}  // namespace game
