#include "path/MoveAndAnimSpeedRatio.h"

namespace game {

void MoveAndAnimSpeedRatio::Reflect(platform::TypeBuilder<MoveAndAnimSpeedRatio>& type) {
    // The ratio divides: a speed of 0 would turn every playback rate into infinity.
    type.Field("_movementSpeedRatio", &MoveAndAnimSpeedRatio::_movementSpeedRatio,
               platform::NumberRange::Above(0.0, 1000.0))  // world units per second
        .Field("_defaultMoveAnimSpeed", &MoveAndAnimSpeedRatio::_defaultMoveAnimSpeed,
               platform::NumberRange::Between(0.0, 100.0));  // playback rate
}

float MoveAndAnimSpeedRatio::AnimationSpeed(float currentMovementSpeed) const {
    return _defaultMoveAnimSpeed * currentMovementSpeed / _movementSpeedRatio;
}

}  // namespace game
