#include "platform/fx/EffectsService.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void EffectsService::Join(ParticleEffect& effect) {
    if (std::find(_effects.begin(), _effects.end(), &effect) == _effects.end()) {
        _effects.push_back(&effect);
        // The phase's copy has room for every live effect, so that copying allocates nothing.
        _pass.reserve(_effects.size());
    }
}

void EffectsService::Leave(ParticleEffect& effect) {
    std::erase(_effects, &effect);
    std::replace(_pass.begin(), _pass.end(), &effect, static_cast<ParticleEffect*>(nullptr));
}

Vec3 EffectsService::Gravity() const {
    const PhysicsWorld* world = _engine.Service<PhysicsWorld>();
    return world != nullptr ? world->Gravity() : Vec3{0.0f, -9.81f, 0.0f};
}

void EffectsService::OnAnimation() {
    // Contact callbacks may switch effects on or off: the pass runs over a copy.
    _pass = _effects;
    const float deltaTime = _engine.GetTime().DeltaTime();
    const Vec3 gravity = Gravity();
    for (std::size_t i = 0; i < _pass.size(); ++i) {
        ParticleEffect* effect = _pass[i];
        if (effect != nullptr && effect->IsLive()) {
            effect->Simulate(deltaTime, gravity);
        }
    }
    _pass.clear();
}

}  // namespace platform
