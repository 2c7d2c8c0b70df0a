#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/RoutineHandle.h"

namespace platform {

class Collider;
class Keyboard;
class Routine;
class Time;
struct Collision;
struct PointerEventData;

// Which of the per-step hooks a behaviour's type overrides. The passes call a behaviour only for
// the hooks its type overrides: most behaviours (bones, meshes, pools) override none, and calling
// their empty defaults cost a visit to each of them three times a frame.
struct PassHooks {
    bool physicsStep = true;
    bool frame = true;
    bool lateFrame = true;
};

// A component with an enabled flag, the per-frame hooks and the callbacks. A behaviour is *live*
// while it is enabled, created and its object is active in the hierarchy; only live behaviours
// receive per-frame calls and callbacks.
class Behaviour : public Component {
public:
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsLive() const { return _live; }
    bool IsStarted() const { return _started; }

    // Runs the routine at once, within the caller's step, up to its first wait; the run is hosted by
    // this behaviour and ends when its object is deactivated. Returns an empty handle (and logs an
    // error) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    // Ends the run and its nested routines; a stale or empty handle is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle hooks, in the order the frame calls them. Defaults do nothing.
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}

    // Callbacks. They reach the behaviours of the collider's own object, and of its rigid body's
    // object when that differs.
    virtual void OnContactBegin(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    // Pellets of a particle effect touched this object, or this effect's pellets touched `other`.
    virtual void OnParticleContact(SceneObject& /*other*/) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}

protected:
    Time& GetTime() const;
    Keyboard& GetKeyboard() const;

private:
    friend class Lifecycle;
    template <class T, class... Args>
    friend std::unique_ptr<T> MakeComponent(Args&&... args);

    // A hook is overridden when naming it through T no longer finds Behaviour's own.
    template <class T>
    static constexpr PassHooks HooksOf() {
        using Hook = void (Behaviour::*)();
        return {!std::is_same_v<decltype(&T::OnPhysicsStep), Hook>, !std::is_same_v<decltype(&T::OnFrame), Hook>,
                !std::is_same_v<decltype(&T::OnLateFrame), Hook>};
    }

    bool _enabled = true;
    bool _live = false;
    bool _started = false;
    bool _startQueued = false;
    // The hooks the passes call: every hook, unless MakeComponent learnt them from the type.
    PassHooks _hooks;
};

// Makes a component of type T; a behaviour learns from T which per-step hooks it overrides.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        static_cast<Behaviour&>(*component)._hooks = Behaviour::HooksOf<T>();
    }
    return component;
}

}  // namespace platform
