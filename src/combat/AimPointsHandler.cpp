/*
 * Keeps the handler turned away from the hero rig and lays a straight aim path through it.
 * SetPositions stores a mark and places the path's ends, and from then on OnFrame follows that
 * mark while an aim path is assigned. The ends are written only in SetPositions.
 */
#include "combat/AimPointsHandler.h"

#include "combat/PlayerAttackController.h"

namespace game {

void AimPointsHandler::Reflect(platform::TypeBuilder<AimPointsHandler>& type) {
    type.Field("_attackContoller", &AimPointsHandler::_attackContoller)
        .Field("_startAimPoint", &AimPointsHandler::_startAimPoint)
        .Field("_finishAimPoint", &AimPointsHandler::_finishAimPoint)
        .Property("StartAimPoint", &AimPointsHandler::StartAimPoint)
        .Property("FinishAimPoint", &AimPointsHandler::FinishAimPoint);
}

platform::Vec3 AimPointsHandler::StartAimPoint() const {
    return _startAimPoint != nullptr ? _startAimPoint->GetTransform().Position() : platform::Vec3(0.0f);
}

platform::Vec3 AimPointsHandler::FinishAimPoint() const {
    return _finishAimPoint != nullptr ? _finishAimPoint->GetTransform().Position() : platform::Vec3(0.0f);
}

void AimPointsHandler::OnFrame() {
    if (_attackContoller == nullptr || !_attackContoller->AimPathAssigned()) {
        return;
    }
    // The turn uses the position the handler has before it follows the mark below.
    FaceAwayFromRig();
    // A mark that is switched off, itself or through a parent, leaves the handler where it last
    // stood.
    if (_mark != nullptr && _mark->ActiveInHierarchy()) {
        GetTransform().SetPosition(_mark->GetTransform().Position());
    }
}

void AimPointsHandler::SetPositions(platform::SceneObject* mark, platform::Vec3 startPos) {
    _mark = mark;
    if (_mark != nullptr) {
        GetTransform().SetPosition(_mark->GetTransform().Position());
    }
    // The handler is moved and turned before the ends are placed, so an end that hangs under it is
    // not carried off its world position afterwards.
    FaceAwayFromRig();
    if (_startAimPoint != nullptr) {
        _startAimPoint->GetTransform().SetPosition(startPos);
    }
    if (_finishAimPoint == nullptr) {
        return;
    }
    // Mirrors the start through the handler, so that the handler lies halfway along the path.
    const platform::Vec3 toHandler = GetTransform().Position() - startPos;
    // With the start at (0, 1, 0) and the handler at (2, 2, 0), toHandler is (2, 1, 0) and the
    // finish lands at (4, 3, 0).
    _finishAimPoint->GetTransform().SetPosition(startPos + toHandler * 2.0f);
}

void AimPointsHandler::FaceAwayFromRig() {
    if (_attackContoller == nullptr) {
        return;
    }
    const platform::Vec3 away = GetTransform().Position() - _attackContoller->GetTransform().Position();
    // On the rig itself there is no away: the handler keeps its rotation.
    if (platform::math::SafeNormalize(away) == platform::Vec3(0.0f)) {
        return;
    }
    GetTransform().SetRotation(platform::math::LookRotation(away, platform::math::Up));
}

}  // namespace game
