#pragma once

#include <cstdint>
#include <memory>

#include "characters/Character.h"
#include "flow/CustomCoroutine.h"
#include "platform/core/EventConnection.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class AnimationController;
class Camera;
}  // namespace platform

namespace game {

class DeathCameraController;
class SpiralCameraContoller;
class WaypointsHandler;

// The hero's own character. It owns the two ways the hero is seen: from outside as a third-person
// body (the animated showcase body with its glasses before the run and at victory, the frozen combat
// body as the target of return fire), and through the hero's eyes, where a weapon camera draws the
// first-person gun. It counts the level's enemy deaths, answers the hub's start, victory and defeat,
// and on its own death hands the main camera to the death camera and announces defeat.
class Player : public Character {
public:
    // Scaled seconds the gun's "Hide" plays before the victory flight begins.
    static constexpr float GunHideSeconds = 0.6f;
    // Real seconds between the hero's death and the end-of-level sequence.
    static constexpr float DefeatDelay = 4.0f;
    // Share of the distance to the death view point the death camera closes per real second.
    static constexpr float DeathCameraAttachSpeed = 15.0f;

    static void Reflect(platform::TypeBuilder<Player>& type);

    std::int32_t KillCount() const { return _killCount; }

    void Die() override;

    void ActivateShowcaseBody();
    void ActivateCombatBody();
    void DeactivateBody();
    // Moves the body off the wall the hero runs on, one unit toward the path, and returns its world
    // position; on the floor the body stays where it is.
    platform::Vec3 GetBodyPlace();
    // World point the return fire aims at: the middle of the combat body, not its feet, where a
    // shot from above meets the floor's collider first. The body's position when it has no bone
    // that can be hit.
    platform::Vec3 CombatBodyCentre() const;

    void StartGamePrepare();
    void IncreaseKillCount();
    // The delays are the hub's payload for the end-of-level sequence; the player does not wait them.
    void HideGun(float delay);
    void VictoryState(float delay);

    platform::Routine VictoryDelay();
    platform::Routine RaiseCameraBegin();
    platform::Routine RaiseCameraFinish();

    void OnDestroyed() override;

protected:
    void Init() override;

private:
    void SubscribeToHub();
    // Shows the body animated with its glasses (showcase) or frozen without them (combat).
    void ShowBody(bool animated);
    // Clears the body's pitch and keeps its heading and roll.
    void LevelBody();
    // The view pitches the whole hero about its feet, which sinks or lifts a body standing behind
    // the pivot; the frozen combat body goes back to the height of the feet (the hero's origin), for
    // a ragdoll that starts inside the floor bursts out of it when it falls.
    void StandBodyAtFeet();
    void SetDeathCamera();

    platform::AnimationController* _bodyAnimator = nullptr;
    platform::Camera* _weaponCamera = nullptr;
    platform::AnimationController* _fpGun = nullptr;
    platform::SceneObject* _glasses = nullptr;
    platform::AnimationController* _viewAnimator = nullptr;
    platform::SceneObject* _deathViewPoint = nullptr;
    DeathCameraController* _deathCameraController = nullptr;
    SpiralCameraContoller* _spiralCameraController = nullptr;
    WaypointsHandler* _wpHandler = nullptr;
    float _deathCameraSpeed = 3.0f;  // the death camera's largest share of its turn closed per real second
    platform::SceneObject* _body = nullptr;  // the object that carries the ragdoll, set at start
    std::int32_t _killCount = 0;

    platform::EventConnection _enemyDie;
    platform::EventConnection _startGame;
    platform::EventConnection _victory;
    platform::EventConnection _defeat;
    // The victory flight's actions, made once and kept for the scene: the orbit camera holds them
    // for as long as its flight runs.
    std::unique_ptr<CustomCoroutine<>> _raiseCameraBegin;
    std::unique_ptr<CustomCoroutine<>> _raiseCameraFinish;
};

}  // namespace game
