#pragma once

#include <vector>

#include "platform/engine/EngineService.h"
#include "platform/math/Math.h"

namespace platform {

class Engine;
class ParticleEffect;

// Simulates every live particle effect once a frame, in the animation phase (after the animation
// controllers, so that effects emit from the poses the animation wrote), with the frame's scaled
// delta, in the order the effects joined. Effects join when enabled and leave when disabled.
class EffectsService : public EngineService {
public:
    explicit EffectsService(Engine& engine) : _engine(engine) {}

    void Join(ParticleEffect& effect);
    void Leave(ParticleEffect& effect);

    // World gravity, in world units per second squared: the physics world's, or standard gravity
    // (0, -9.81, 0) in an engine without physics.
    Vec3 Gravity() const;

    void OnAnimation() override;

private:
    Engine& _engine;
    std::vector<ParticleEffect*> _effects;
    std::vector<ParticleEffect*> _pass;  // the phase's copy; leavers are cleared from it
};

}  // namespace platform
