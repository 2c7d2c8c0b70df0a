#include "weapons/BulletProjectile.h"

#include "platform/render/TrailRenderer.h"

namespace game {

void BulletProjectile::Reflect(platform::TypeBuilder<BulletProjectile>& type) {
    type.Field("_trail", &BulletProjectile::_trail);
}

void BulletProjectile::SetScalesSettings(float startScale, float deathScale, float defaultScaleThreshold,
                                         float deathScaleThreshold) {
    _startScale = startScale;
    _deathScale = deathScale;
    _defaultScaleThreshold = defaultScaleThreshold;
    _deathScaleThreshold = deathScaleThreshold;
}

void BulletProjectile::Shoot(float shootPower) {
    // A re-fired bullet keeps no streak from where it was before.
    if (_trail != nullptr) {
        _trail->Clear();
    }
    Launch(shootPower, 0.0f, GetTransform().Forward());
}

}  // namespace game
