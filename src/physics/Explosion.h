#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class Collider;
class ParticleEffect;
class RigidBody;
}  // namespace platform

namespace game {

// A blast set off by a barrel: it shows its effect where it goes off, kills every living character
// with a body part inside the ball and throws the rigid bodies there away from its centre. Bodies on
// the layer that blasts leave alone stay put, unless they are tagged as pieces to shatter, which
// are thrown without lift and spun.
class Explosion : public platform::Behaviour {
public:
    static constexpr int UntouchedLayer = 17;
    static constexpr const char* ShatterTag = "Shatter";

    static void Reflect(platform::TypeBuilder<Explosion>& type);

    // radius: world units; force: the impulse (newton seconds) at the centre, falling off linearly to
    // nothing at the radius; position: the world point of the blast.
    void Explode(float radius, float force, platform::Vec3 position);

private:
    void Blast(platform::Collider& collider, float radius, float force);
    void Shatter(platform::RigidBody& body, float radius, float force);

    // May be empty: the blast then shows nothing but still acts.
    platform::ParticleEffect* _effect = nullptr;
    // The colliders of one blast; kept to reuse its storage.
    std::vector<platform::Collider*> _found;
};

}  // namespace game
