#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

class BulletFiring;

// A test rig for bullet weapons: fires its firing system along its own object's forward axis in
// every frame in which the key D went down, without the tap and animation chain of the hero.
class ShootTest : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<ShootTest>& type);

    void OnFrame() override;

private:
    BulletFiring* _fs = nullptr;
};

}  // namespace game
