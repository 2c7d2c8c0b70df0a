/*
 * Switches the hero between the third-person body and the first-person gun as the level moves
 * through start, combat, victory and death. Init subscribes to the events hub and shows the
 * animated body, and the start event swaps that body for the weapon camera. During return fire the
 * attack controller asks for the frozen body, its place and its centre, in that order. Victory
 * saves progress, hides the gun and hands two coroutines to the spiral camera, while death goes to
 * the death camera and announces defeat.
 */
#include "combat/Player.h"

#include <vector>

#include "camera/DeathCameraController.h"
#include "camera/SpiralCameraContoller.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

namespace {

void SetObjectActive(platform::Component* component, bool active) {
    if (component != nullptr) {
        component->Object().SetActive(active);
    }
}

void SetObjectActive(platform::SceneObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

void SetAnimatorEnabled(platform::AnimationController* animator, bool enabled) {
    if (animator != nullptr) {
        animator->SetEnabled(enabled);
    }
}

void FireTrigger(platform::AnimationController* animator, const char* trigger) {
    if (animator != nullptr) {
        animator->SetTrigger(trigger);
    }
}

// Where the bone's colliders sit now, by its transform: the physics world holds the pose of the last
// step, from before the body was stood up and levelled in this frame. The bone's own position
// when it has no collider.
platform::Vec3 ColliderMiddle(platform::RigidBody& rigidBody) {
    const std::vector<platform::Collider*> colliders = rigidBody.Colliders();
    if (colliders.empty()) {
        return rigidBody.GetTransform().Position();
    }
    platform::Vec3 sum{0.0f};
    for (const platform::Collider* collider : colliders) {
        // Center is in the collider's own space, so the transform turns it into a world point
        // before it is summed.
        sum += collider->GetTransform().TransformPoint(collider->Center());
    }
    return sum / static_cast<float>(colliders.size());
}

}  // namespace

void Player::Reflect(platform::TypeBuilder<Player>& type) {
    type.Field("_bodyAnimator", &Player::_bodyAnimator)
        .Field("_weaponCamera", &Player::_weaponCamera)
        .Field("_fpGun", &Player::_fpGun)
        .Field("_glasses", &Player::_glasses)
        .Field("_viewAnimator", &Player::_viewAnimator)
        .Field("_deathViewPoint", &Player::_deathViewPoint)
        .Field("_deathCameraController", &Player::_deathCameraController)
        .Field("_spiralCameraController", &Player::_spiralCameraController)
        .Field("_wpHandler", &Player::_wpHandler)
        .Field("_deathCameraSpeed", &Player::_deathCameraSpeed, platform::NumberRange::Between(0.0, 100.0))
        .Required("_ragdoll")
        .Required("_bodyAnimator")
        .Required("_weaponCamera")
        .Required("_fpGun")
        .Required("_glasses")
        .Required("_viewAnimator")
        .Required("_deathViewPoint")
        .Required("_deathCameraController")
        .Required("_spiralCameraController")
        .Required("_wpHandler")
        .Property("KillCount", &Player::KillCount);
}

void Player::Init() {
    Character::Init();
    SubscribeToHub();
    // Without a ragdoll the body is null, and the methods that move or show it then do nothing or
    // fall back to the hero's own position.
    _body = Ragdoll() != nullptr ? &Ragdoll()->Object() : nullptr;
    // The gun's camera stays off behind the showcase body until StartGamePrepare switches it on.
    SetObjectActive(_weaponCamera, false);
    ActivateShowcaseBody();
}

void Player::SubscribeToHub() {
    EventsManager* hub = EventsManager::Instance;
    if (hub == nullptr) {
        return;
    }
    _enemyDie = hub->OnEnemyDie.Subscribe(this, &Player::IncreaseKillCount);
    _startGame = hub->OnStartGame.Subscribe(this, &Player::StartGamePrepare);
    _victory = hub->OnVictory.Subscribe(this, &Player::VictoryState);
    _defeat = hub->OnDefeat.Subscribe(this, &Player::HideGun);
}

void Player::OnDestroyed() {
    _enemyDie.Disconnect();
    _startGame.Disconnect();
    _victory.Disconnect();
    _defeat.Disconnect();
}

void Player::ActivateShowcaseBody() {
    ShowBody(true);
}

// ShowBody levels the body first, then StandBodyAtFeet corrects its height. The shift off a wall
// is a separate step, made by GetBodyPlace.
void Player::ActivateCombatBody() {
    ShowBody(false);
    StandBodyAtFeet();
}

void Player::ShowBody(bool animated) {
    // With its animator disabled the body is no longer posed by animation, which leaves it still
    // for the return shot.
    SetAnimatorEnabled(_bodyAnimator, animated);
    SetObjectActive(_glasses, animated);
    SetObjectActive(_body, true);
    LevelBody();
}

void Player::LevelBody() {
    if (_body == nullptr) {
        return;
    }
    platform::Transform& body = _body->GetTransform();
    const platform::Vec3 euler = body.EulerAngles();
    // Angles of (20, 90, 0) become (0, 90, 0), so the body stands upright and still faces the same
    // way.
    body.SetEulerAngles({0.0f, euler.y, euler.z});
}

void Player::StandBodyAtFeet() {
    if (_body == nullptr || _body->GetTransform().Parent() == nullptr) {
        return;
    }
    platform::Transform& body = _body->GetTransform();
    platform::Vec3 position = body.Position();
    // Only the height comes from the parent. A body at (3, 0.7, 5) under a parent at height 1 goes
    // to (3, 1, 5).
    position.y = body.Parent()->Position().y;
    body.SetPosition(position);
}

void Player::DeactivateBody() {
    SetObjectActive(_body, false);
}

// Despite the name of a getter, this moves the body when the current waypoint is on a wall. The
// sideways offset is an absolute local position, so calling it twice does not shift the body
// twice. Without a waypoint the surface counts as floor and nothing moves.
platform::Vec3 Player::GetBodyPlace() {
    if (_body == nullptr) {
        return GetTransform().Position();
    }
    platform::Transform& body = _body->GetTransform();
    const Waypoint* waypoint = _wpHandler != nullptr ? _wpHandler->CurrentWaypoint() : nullptr;
    const InteractableSurface surface =
        waypoint != nullptr ? waypoint->Surface() : InteractableSurface::Floor;
    if (surface == InteractableSurface::WallRight) {
        body.SetLocalPosition({-1.0f, body.LocalPosition().y, 0.0f});
    } else if (surface == InteractableSurface::WallLeft) {
        body.SetLocalPosition({1.0f, body.LocalPosition().y, 0.0f});
    }
    return body.Position();
}

// The mass-weighted mean of the middles of the bones a bullet can hit (those with a body part). For
// a standing humanoid it lies inside the torso, whatever the pose of the limbs.
platform::Vec3 Player::CombatBodyCentre() const {
    platform::Vec3 weighted{0.0f};
    float mass = 0.0f;
    if (Ragdoll() != nullptr) {
        for (RagdollBone* bone : Ragdoll()->RagdollBones()) {
            platform::RigidBody* rigidBody = bone->ThisRigidbody();
            // Skipping bones without a body part keeps the aim point among the parts a bullet can
            // hit.
            if (rigidBody == nullptr || bone->Object().GetComponent<BodyPart>() == nullptr) {
                continue;
            }
            // Heavier bones pull the centre toward them. A mass of 10 at height 1.0 and a mass of
            // 5 at height 1.6 give (10 + 8) / 15 = 1.2.
            weighted += rigidBody->Mass() * ColliderMiddle(*rigidBody);
            mass += rigidBody->Mass();
        }
    }
    // Guards the division when there is no ragdoll, no bone qualifies or the masses add up to
    // zero.
    if (mass > 0.0f) {
        return weighted / mass;
    }
    return _body != nullptr ? _body->GetTransform().Position() : GetTransform().Position();
}

void Player::StartGamePrepare() {
    DeactivateBody();
    SetObjectActive(_weaponCamera, true);
}

void Player::IncreaseKillCount() {
    ++_killCount;
}

// The base death comes first, then the view animator stops and the gun vanishes at once, without
// its "Hide" animation. The death camera is started before defeat is announced.
void Player::Die() {
    Character::Die();
    SetAnimatorEnabled(_viewAnimator, false);
    SetObjectActive(_fpGun, false);
    SetDeathCamera();
    if (EventsManager::Instance != nullptr) {
        EventsManager::Instance->EnableDefeat(DefeatDelay);
    }
}

void Player::SetDeathCamera() {
    // Without the controller or its coroutine the camera simply stays as it is, and Die still goes
    // on to announce defeat.
    if (_deathCameraController == nullptr || _deathCameraController->AttachCoroutine() == nullptr) {
        return;
    }
    _deathCameraController->AttachCoroutine()->Start(_deathViewPoint, DeathCameraAttachSpeed,
                                                     _deathCameraSpeed);
}

void Player::HideGun(float /*delay*/) {
    FireTrigger(_fpGun, "Hide");
}

// Progress is saved before the routine starts, so saving does not wait for the gun or the camera
// flight.
void Player::VictoryState(float /*delay*/) {
    if (LevelManager::Instance != nullptr) {
        LevelManager::Instance->SaveProgress();
    }
    StartRoutine(VictoryDelay());
}

platform::Routine Player::VictoryDelay() {
    FireTrigger(_fpGun, "Hide");
    co_await platform::Seconds(GunHideSeconds);
    // The wait gives the "Hide" animation time to play, since switching the object off straight
    // away would cut it short.
    SetObjectActive(_fpGun, false);
    // Both actions are created together, so testing the first one is enough. The camera gets plain
    // pointers while this object keeps ownership.
    if (!_raiseCameraBegin) {
        _raiseCameraBegin =
            std::make_unique<CustomCoroutine<>>(*this, &Player::RaiseCameraBegin, "RaiseCameraBegin");
        _raiseCameraFinish =
            std::make_unique<CustomCoroutine<>>(*this, &Player::RaiseCameraFinish, "RaiseCameraFinish");
    }
    if (_spiralCameraController != nullptr) {
        _spiralCameraController->RaiseCamera(_raiseCameraBegin.get(), _raiseCameraFinish.get());
    }
}

platform::Routine Player::RaiseCameraBegin() {
    SetObjectActive(_weaponCamera, false);
    SwapableWeaponStorage* storage = SwapableWeaponStorage::Instance;
    if (storage != nullptr && storage->OnSetWeaponActive.HasSubscribers()) {
        storage->OnSetWeaponActive.Raise(false);
    }
    // This enables the body animator again, which the combat body may have left disabled, so it
    // has to come before the "Celebrate" trigger.
    ActivateShowcaseBody();
    FireTrigger(_bodyAnimator, "Celebrate");
    co_await platform::NextFrame();
}

platform::Routine Player::RaiseCameraFinish() {
    // Nothing is left to do at the end of the flight. The co_await makes this function a
    // coroutine, which its return type calls for.
    co_await platform::NextFrame();
}

}  // namespace game
