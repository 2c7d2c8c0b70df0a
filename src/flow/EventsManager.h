#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/io/Trace.h"

namespace platform {
class ParticleEffect;
}

namespace game {

class Projectile;
class SwapableWeapon;

// The meeting point of a level: components announce the moments of the run here and obtain pooled
// objects without knowing the pools. The hub of the loaded level registers itself at creation.
// Every raise is traced (kind "event"), with or without subscribers.
class EventsManager : public platform::Behaviour {
public:
    using CallingEffect = platform::Event<platform::ParticleEffect*()>;
    using CallingProjectile = platform::Event<Projectile*()>;

    static EventsManager* Instance;

    platform::Event<void()> OnFirstTap;
    platform::Event<void()> OnStartGame;
    platform::Event<void()> OnStartMoving;
    platform::Event<void(float)> OnDefeat;   // delay: real seconds before the end-of-level sequence
    platform::Event<void(float)> OnVictory;  // delay: real seconds before the end-of-level sequence
    platform::Event<void()> OnEnemyDie;
    platform::Event<void()> OnHostageDie;
    platform::Event<void(SwapableWeapon*)> OnSwapingWeapon;
    CallingEffect OnCallingHitEffect;
    CallingProjectile OnCallingKnife;
    CallingProjectile OnCallingBullet;

    void FirstTap();
    void StartGame();
    void StartMoving();
    void EnableDefeat(float delay);
    void EnableVictory(float delay);
    void EnemyDeathAction();
    void HostageDeathAction();
    void CallSwapWeapon(SwapableWeapon* weapon);
    // The provider's object, or nullptr when no pool provides one.
    platform::ParticleEffect* CallHitEffect();
    Projectile* CallKnife();
    Projectile* CallBullet();

    void OnCreate() override;
    void OnDestroyed() override;

private:
    void TraceRaise(const char* name) const;
    void TraceRaise(const char* name, const char* field, const nlohmann::ordered_json& value) const;
};

}  // namespace game
