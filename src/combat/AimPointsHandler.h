#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

class PlayerAttackController;

// Keeps its object facing away from the hero rig (the attack controller's object). Placed on a mark
// by SetPositions, it also follows the mark and lays a straight aim path through it, the handler
// halfway between the path's two ends.
class AimPointsHandler : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<AimPointsHandler>& type);

    // World positions of the aim path's ends; the world origin for an end that is not authored.
    platform::Vec3 StartAimPoint() const;
    platform::Vec3 FinishAimPoint() const;

    // startPos: world point where the aim path begins.
    void SetPositions(platform::SceneObject* mark, platform::Vec3 startPos);

    void OnFrame() override;

private:
    void FaceAwayFromRig();

    PlayerAttackController* _attackContoller = nullptr;
    platform::SceneObject* _startAimPoint = nullptr;
    platform::SceneObject* _finishAimPoint = nullptr;
    platform::SceneObject* _mark = nullptr;
};

}  // namespace game
