#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/fx/ParticleEffect.h"

namespace platform {
class RigidBody;
class SceneObject;
struct Collision;
}  // namespace platform

namespace game {

// A loose piece of a broken box, pushed by what strikes it: a projectile along its flight with its
// impact force, each pellet of a spray along its own flight with the spray's collider force.
class BoxShatter : public platform::Behaviour {
public:
    static constexpr const char* PelletHitLine = "H!";

    void OnStart() override;
    void OnContactBegin(const platform::Collision& collision) override;
    void OnParticleContact(platform::SceneObject& other) override;

private:
    platform::RigidBody* _rigidbody = nullptr;
    // The pellet contacts of one notification; kept to reuse its storage.
    std::vector<platform::ParticleCollisionEvent> _collisionEvents;
};

}  // namespace game
