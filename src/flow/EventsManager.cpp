/*
 * Announces game-wide moments through one shared instance. Each announcement writes its trace
 * entry first and raises its event second, so an entry comes before those of any events its
 * subscribers raise in turn. Some calls are requests instead, and pass the event's result back to
 * the caller.
 */
#include "flow/EventsManager.h"

#include "platform/engine/Engine.h"
#include "weapons/SwapableWeapon.h"

namespace game {

EventsManager* EventsManager::Instance = nullptr;

void EventsManager::FirstTap() {
    TraceRaise("OnFirstTap");
    OnFirstTap.Raise();
}

void EventsManager::StartGame() {
    TraceRaise("OnStartGame");
    OnStartGame.Raise();
}

void EventsManager::StartMoving() {
    TraceRaise("OnStartMoving");
    OnStartMoving.Raise();
}

void EventsManager::EnableDefeat(float delay) {
    TraceRaise("OnDefeat", "delay", platform::Trace::Decimal(delay));
    OnDefeat.Raise(delay);
}

void EventsManager::EnableVictory(float delay) {
    TraceRaise("OnVictory", "delay", platform::Trace::Decimal(delay));
    OnVictory.Raise(delay);
}

void EventsManager::EnemyDeathAction() {
    TraceRaise("OnEnemyDie");
    OnEnemyDie.Raise();
}

void EventsManager::HostageDeathAction() {
    TraceRaise("OnHostageDie");
    OnHostageDie.Raise();
}

void EventsManager::CallSwapWeapon(SwapableWeapon* weapon) {
    // A null weapon is traced with an empty name, yet subscribers still receive the null.
    TraceRaise("OnSwapingWeapon", "weapon", weapon != nullptr ? weapon->Object().Name() : "");
    OnSwapingWeapon.Raise(weapon);
}

platform::ParticleEffect* EventsManager::CallHitEffect() {
    TraceRaise("OnCallingHitEffect");
    // The caller gets whatever the event's Raise returns, unchanged.
    return OnCallingHitEffect.Raise();
}

Projectile* EventsManager::CallKnife() {
    TraceRaise("OnCallingKnife");
    return OnCallingKnife.Raise();
}

Projectile* EventsManager::CallBullet() {
    TraceRaise("OnCallingBullet");
    return OnCallingBullet.Raise();
}

void EventsManager::OnCreate() { Instance = this; }

void EventsManager::OnDestroyed() {
    // A newer instance may have taken over: if B was created after A, destroying A must leave
    // Instance pointing at B.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void EventsManager::TraceRaise(const char* name) const {
    platform::Trace& trace = GetEngine().GetTrace();
    // The entry is built only when the "event" channel is wanted.
    if (trace.Wants("event")) {
        trace.Write("event", {{"name", name}});
    }
}

void EventsManager::TraceRaise(const char* name, const char* field, const nlohmann::ordered_json& value) const {
    platform::Trace& trace = GetEngine().GetTrace();
    if (trace.Wants("event")) {
        trace.Write("event", {{"name", name}, {field, value}});
    }
}

}  // namespace game
