#pragma once

#include <vector>

#include "platform/data/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "weapons/FiringSystem.h"

namespace game {

// Sprays a burst of pellets from a particle effect turned along the shot, and can later put the
// live pellets back on their launch velocities. Without an effect a shot does nothing.
class ParticleFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<ParticleFiring>& type);

    platform::ParticleEffect* PS() const { return _particleSystem; }
    // The velocity of each live pellet right after the last shot, in the effect's particle order.
    const std::vector<platform::Vec3>& ParticlesStartVelocities() const { return _particlesStartVelocities; }
    const std::vector<platform::Particle>& CurrentParticles() const { return _currentParticles; }

    // Gives each live pellet that has a recorded launch velocity that velocity again and twice the
    // lifetime it has left; pellets beyond the recorded ones (emitted by the effect itself) are left
    // as they are. Offered to animation events.
    void RefreshParticles();

protected:
    void FireLogic(platform::Vec3 direction) override;

private:
    // Reads the effect's live particles into _currentParticles.
    void ReadParticles();

    int _particlesCount = 4;
    platform::ParticleEffect* _particleSystem = nullptr;
    std::vector<platform::Vec3> _particlesStartVelocities;
    std::vector<platform::Particle> _currentParticles;
};

}  // namespace game
