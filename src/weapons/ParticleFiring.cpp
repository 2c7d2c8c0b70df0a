#include "weapons/ParticleFiring.h"

namespace game {

void ParticleFiring::Reflect(platform::TypeBuilder<ParticleFiring>& type) {
    type.Field("_particlesCount", &ParticleFiring::_particlesCount)
        .Field("_particleSystem", &ParticleFiring::_particleSystem);
}

}  // namespace game
