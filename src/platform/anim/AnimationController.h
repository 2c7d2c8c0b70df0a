#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationSet.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"

namespace platform {

class AnimationService;

class ColorTarget;

// Which clock advances a controller: the frame's scaled delta, or its real delta (menus and effects
// that keep their pace in slow motion).
enum class AnimationUpdateMode { ScaledTime, RealTime };
std::span<const std::string_view> EnumValueNames(AnimationUpdateMode);

// Plays an animation set on its object: holds the parameter values, runs the state machine, writes
// the clips' tracks and fires their events. The animation service advances every live controller
// once a frame, after the frame's routines:
//
// 1. Transitions: at most one per frame, evaluated on the parameters as they are now and on the time
//    the state reached in earlier frames; any-state transitions first, then the state's own, each in
//    file order. An any-state transition never re-enters the state that plays. The transition
//    consumes the triggers its conditions test. The entered state starts at clip time 0 and is
//    advanced in this same frame.
// 2. Advance by delta × the state's speed (× its speed parameter; a negative product holds the clip):
//    every event whose time the advance reaches fires, in time order (authored order at equal
//    times), exactly once per pass of the clip. The advance from clip time a to b fires the events in
//    (a, b]; a state's first advance, and each new pass of a looping clip, includes time 0, and an
//    event at the clip's length fires at the end of its pass, before the next pass's events at 0.
//    An event due up to EventTolerance fires in this frame (frame deltas are floats). A non-looping
//    clip stops at its length. Events call the named method on the components of this controller's
//    object (TypeRegistry::InvokeOnObject). When an event disables the controller, deactivates its
//    object or swaps its set, the rest of the frame's advance is dropped: later events of the old
//    clip never fire, and a re-enabled controller goes on from the event that stopped it.
// 3. Tracks: every track of the playing clip writes its property at the clip time reached, every
//    frame, so code that offsets a bone later in the frame starts from the animated pose each time.
//    During a transition's cross-fade, position, rotation and scale tracks write a blend of the pose
//    their objects held when the transition was taken and the clip's value, the clip's weight
//    growing linearly from 0 to 1 over the transition's duration (the blend's clock is the
//    controller's, not the state's speed). The entered state's first frame already counts, so a fade
//    of one frame's length shows the clip at once. A transition taken during a fade starts from the
//    blended pose; a set swap ends the fade. Active, colour and alpha tracks never blend.
//
// A disabled controller neither advances nor writes and keeps its state for when it is enabled.
// Parameter changes, trigger sets and resets take effect at the next animation update.
class AnimationController : public Behaviour {
public:
    static constexpr double EventTolerance = 1e-6;  // seconds of clip time

    static void Reflect(TypeBuilder<AnimationController>& type);

    const std::shared_ptr<const AnimationSet>& GetAnimationSet() const { return _animationSet; }
    // Restarts in the new set's entry state (also when it is the set that plays); parameters that the
    // new set also declares (same name and type) keep their values, the others take the new set's
    // defaults. None of the old clip's later events fire. A set's tracks find their objects (by path
    // below this one) when the controller takes the set on.
    void SetAnimationSet(std::shared_ptr<const AnimationSet> set);
    AnimationUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimationUpdateMode mode) { _updateMode = mode; }

    // A name the set does not declare with that type is logged as an error and ignored. Without a set
    // the controller holds any parameter it is given (its type fixed by first use), and a set taken
    // on later keeps those it declares. Trigger sets and value changes are traced (kind "anim").
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // The playing state's name ("" without a set), its clip time in the current pass (seconds), and
    // its normalised time: passes of the clip played since the state was entered.
    std::string CurrentState() const;
    float StateTime() const;
    float NormalizedTime() const;

    void OnEnabled() override;
    void OnDisabled() override;

    // One animation update of `deltaTime` seconds of this controller's clock; the animation service
    // calls it once a frame for each live controller.
    void Advance(float deltaTime);

private:
    struct HeldParameter {
        std::string name;
        AnimationParameterType type = AnimationParameterType::Trigger;
        bool flag = false;  // a bool's value, or whether a trigger is set
        float number = 0.0f;
    };
    struct TrackTarget {
        Transform* transform = nullptr;
        ColorTarget* color = nullptr;
    };
    // The value a track's object held when a cross-fade began, or a track's sample: a vector or a
    // rotation.
    struct BlendSource {
        Vec3 vector{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        // A sample's: the local rotation its object held after the sample was last written unblended
        // (the sample normalised, to the bit), while `written` is set.
        Quat left{1.0f, 0.0f, 0.0f, 0.0f};
        bool written = false;
    };
    // Writes a rotation sample unblended; a held sample whose object still holds what it left is not
    // normalised again, for it would write the very bits there.
    static void WriteRotation(Transform& transform, BlendSource& sample, bool held);

    // The set the play state belongs to: made on first use, and again when the set changes.
    void Bind() const;
    void ResolveTargets() const;
    // The index of the named parameter of that type, or -1 (logged when the name is known otherwise or
    // the set lacks it). Without a set, `hold` adds a parameter not seen before.
    int Parameter(const std::string& name, AnimationParameterType type, bool hold) const;
    // A null value traces a trigger, which has none.
    void TraceParameter(const std::string& name, nlohmann::ordered_json value) const;

    void Enter(int state) const;
    void TakeTransition();
    bool Holds(const AnimationTransition& transition) const;
    double StateSpeed() const;
    void AdvanceState(double distance);
    // Fires the pass's events up to clip time `until`; false when a call stopped the advance.
    bool FireEvents(double until, double previousTime);
    void WriteTracks();
    // Records the pose the playing clip's tracks are about to fade from.
    void BeginBlend(float duration);
    // The clip's share of the written pose: 1 outside a cross-fade.
    float BlendWeight() const;

    std::shared_ptr<const AnimationSet> _animationSet;
    AnimationUpdateMode _updateMode = AnimationUpdateMode::ScaledTime;

    // Lazily made play state of `_boundSet`.
    mutable std::shared_ptr<const AnimationSet> _boundSet;
    // The set's parameters in its order, or, without a set, those given so far.
    mutable std::vector<HeldParameter> _parameters;
    mutable std::vector<std::vector<TrackTarget>> _targets;  // by clip, then track
    mutable int _state = -1;
    // Clip seconds into the current pass; past the length once a non-looping clip has ended.
    mutable double _time = 0.0;
    mutable std::int64_t _passes = 0;      // completed passes of a looping clip
    mutable std::size_t _nextEvent = 0;    // the clip's next event of this pass
    mutable std::uint64_t _playCount = 0;  // grows at every state entry: a running advance stops
    // The cross-fade into the playing state: seconds long (0: none) and seconds played.
    mutable double _blendDuration = 0.0;
    double _blendElapsed = 0.0;
    std::vector<BlendSource> _blendFrom;  // by track of the playing clip
    // A sample is a function of the clip and the clip time alone: the last pass's vector and rotation
    // samples, by track, serve again while the state and the time stand still (a clip held at its
    // end, a state that plays at speed 0), about a third of the passes. Sized for the set's largest
    // clip when it is bound; `_sampledState` is -1 while none are kept.
    mutable std::vector<BlendSource> _samples;
    mutable int _sampledState = -1;
    float _sampledTime = 0.0f;
    ServiceMembership<AnimationService, AnimationController> _animation;
};

}  // namespace platform
