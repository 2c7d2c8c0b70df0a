/*
 * Fires by turning a particle effect along the shot and emitting from it, then records the launch
 * velocities for RefreshParticles to restore. Velocities and particles are paired by index, and
 * each shot replaces the whole record.
 */
#include "weapons/ParticleFiring.h"

#include <algorithm>
#include <span>

namespace game {

void ParticleFiring::Reflect(platform::TypeBuilder<ParticleFiring>& type) {
    type.Field("_particlesCount", &ParticleFiring::_particlesCount)
        .Field("_particleSystem", &ParticleFiring::_particleSystem)
        .Method("RefreshParticles", &ParticleFiring::RefreshParticles);
}

void ParticleFiring::FireLogic(platform::Vec3 direction) {
    if (_particleSystem == nullptr) {
        return;
    }
    _particleSystem->GetTransform().SetRotation(platform::math::LookRotation(direction));
    _particleSystem->Emit(_particlesCount);
    _particleSystem->Play();
    ReadParticles();
    _particlesStartVelocities.resize(_currentParticles.size());
    std::transform(_currentParticles.begin(), _currentParticles.end(), _particlesStartVelocities.begin(),
                   [](const platform::Particle& particle) { return particle.velocity; });
}

void ParticleFiring::RefreshParticles() {
    if (_particleSystem == nullptr) {
        return;
    }
    // Reading afresh keeps the particles' other current values; only lifetime and velocity are
    // overwritten before they go back.
    ReadParticles();
    const std::size_t recorded = std::min(_currentParticles.size(), _particlesStartVelocities.size());
    for (std::size_t i = 0; i < recorded; ++i) {
        // Repeated calls compound: 0.5 s left becomes 1 s, and a second call straight after makes
        // it 2 s.
        _currentParticles[i].remainingLifetime *= 2.0f;
        _currentParticles[i].velocity = _particlesStartVelocities[i];
    }
    _particleSystem->SetParticles(_currentParticles);
}

void ParticleFiring::ReadParticles() {
    _currentParticles =
        std::vector<platform::Particle>(static_cast<std::size_t>(_particleSystem->ParticleCount()));
    // GetParticles fills the buffer it is handed, so that is sized beforehand; trimming to the
    // returned count drops entries it did not write.
    const int read = _particleSystem->GetParticles(_currentParticles);
    _currentParticles.resize(static_cast<std::size_t>(read));
}

}  // namespace game
