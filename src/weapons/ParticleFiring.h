#pragma once

#include <vector>

#include "platform/data/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "weapons/FiringSystem.h"

namespace game {

// Sprays a burst of pellets from a particle effect and can later put the live pellets back on
// their launch velocities. Until its spray is built a shot emits nothing and nothing is recorded.
class ParticleFiring : public FiringSystem {
public:
    static void Reflect(platform::TypeBuilder<ParticleFiring>& type);

    platform::ParticleEffect* PS() const { return _particleSystem; }
    // The velocity of each live pellet right after the last shot, in the effect's particle order.
    const std::vector<platform::Vec3>& ParticlesStartVelocities() const { return _particlesStartVelocities; }
    const std::vector<platform::Particle>& CurrentParticles() const { return _currentParticles; }

private:
    int _particlesCount = 4;
    platform::ParticleEffect* _particleSystem = nullptr;
    std::vector<platform::Vec3> _particlesStartVelocities;
    std::vector<platform::Particle> _currentParticles;
};

}  // namespace game
