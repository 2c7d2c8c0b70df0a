/*
 * Registers the fields that the firing kinds share and defines the pure virtual destructor, which
 * still needs a body because derived destructors call it.
 */
#include "weapons/FiringSystem.h"

namespace game {

FiringSystem::~FiringSystem() = default;

void FiringSystem::Reflect(platform::TypeBuilder<FiringSystem>& type) {
    type.Field("_attachableProjectiles", &FiringSystem::_attachableProjectiles)
        .Field("_projectileLifetime", &FiringSystem::_projectileLifetime)
        .Field("_projectileImpactForce", &FiringSystem::_projectileImpactForce)
        .Field("_launcher", &FiringSystem::_launcher)
        .Property("AttachableProjectiles", &FiringSystem::AttachableProjectiles);
}

}  // namespace game
