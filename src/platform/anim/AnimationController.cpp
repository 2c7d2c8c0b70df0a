/*
 * Drives one object's animation from a shared set: holds parameter values, picks transitions,
 * moves clip time, fires events and writes the sampled pose. Advance runs those steps in a fixed
 * order, since a transition decides which speed, events and tracks the later steps use. The play
 * state is built lazily by Bind, which the parameter accessors and time queries also call, so a
 * newly given set answers before its first update. Event calls and activation hooks can re-enter
 * this class; the play counter and local shared pointers to the set let a running step notice a
 * state entry and stop.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/anim/AnimationService.h"
#include "platform/core/ColorTarget.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 2> UpdateModeNames = {"ScaledTime", "RealTime"};
// Indexed by the numeric value of AnimationParameterType when error messages are built, so the
// order here must follow that enum's.
constexpr std::array<std::string_view, 3> ParameterTypeNames = {"trigger", "bool", "float"};

// Returns the first component, in the object's component order, that also implements ColorTarget,
// or null if there is none. The pointer is borrowed from the object, not owned.
ColorTarget* FindColorTarget(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (auto* target = dynamic_cast<ColorTarget*>(component.get())) {
            return target;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const std::string_view> EnumValueNames(AnimationUpdateMode) {
    return UpdateModeNames;
}

// The set is registered as a plain member, so a value written through that registration does not
// pass through SetAnimationSet. The next call that runs Bind sees that the pointer differs from
// the bound one and rebuilds the play state.
void AnimationController::Reflect(TypeBuilder<AnimationController>& type) {
    type.Field("_animationSet", &AnimationController::_animationSet)
        .Field("_updateMode", &AnimationController::_updateMode)
        .Property("state", &AnimationController::CurrentState)
        .Property("normalizedTime", &AnimationController::NormalizedTime)
        .Method("SetTrigger", &AnimationController::SetTrigger)
        .Method("ResetTrigger", &AnimationController::ResetTrigger);
}

void AnimationController::SetAnimationSet(std::shared_ptr<const AnimationSet> set) {
    // Must be worked out before the move and before Bind. Bind returns at once for a set that is
    // already bound, so the promised restart needs the explicit Enter below; in that case
    // parameters and resolved targets stay as they are.
    const bool same = set != nullptr && set == _boundSet;
    _animationSet = std::move(set);
    Bind();
    if (same) {
        Enter(_boundSet->EntryState());
    }
}

// Compares pointers only, so it is cheap to call at the head of each query. It is const, and the
// play state mutable, so that getters can bind too. With no set ever given both pointers are null
// and nothing happens, which leaves the state at -1.
void AnimationController::Bind() const {
    if (_boundSet == _animationSet) {
        return;
    }
    // Without a set the controller holds whatever parameters it is given; a set declares its own.
    if (_animationSet != nullptr) {
        // Rebuilt in the set's declared order, because conditions and speed parameters refer to
        // entries by index. A held float "speed" of 2 survives a set declaring a float "speed"
        // with default 1; if the set declares it as a bool, the declared default is used.
        std::vector<HeldParameter> parameters;
        for (const AnimationParameter& declared : _animationSet->Parameters()) {
            HeldParameter parameter{declared.name, declared.type, declared.defaultBool,
                                    declared.defaultFloat};
            const auto held = std::find_if(
                _parameters.begin(), _parameters.end(),
                [&](const HeldParameter& p) { return p.name == declared.name && p.type == declared.type; });
            if (held != _parameters.end()) {
                parameter = *held;
            }
            parameters.push_back(std::move(parameter));
        }
        _parameters = std::move(parameters);
    }
    // Assigned before the two calls below, since ResolveTargets reads the bound set and Enter
    // needs the entry state of the new one. Without a set, state -1 marks that nothing plays.
    _boundSet = _animationSet;
    ResolveTargets();
    Enter(_boundSet != nullptr ? _boundSet->EntryState() : -1);
}

void AnimationController::ResolveTargets() const {
    _targets.clear();
    // State indices of the old set mean nothing in the new one, and an equal index could otherwise
    // make WriteTracks reuse samples of another clip.
    _sampledState = -1;
    if (_boundSet == nullptr) {
        return;
    }
    // Samples are indexed by track alone and shared by all clips, so the list takes the largest
    // track count: clips with 3, 7 and 5 tracks give 7 entries.
    std::size_t mostTracks = 0;
    for (const AnimationClip& clip : _boundSet->Clips()) {
        mostTracks = std::max(mostTracks, clip.Tracks().size());
    }
    _samples.assign(mostTracks, BlendSource{});
    for (const AnimationClip& clip : _boundSet->Clips()) {
        std::vector<TrackTarget> targets;
        for (const AnimationTrack& track : clip.Tracks()) {
            TrackTarget target;
            target.transform = GetTransform().Find(track.Path());
            if (target.transform == nullptr) {
                GetEngine().GetLog().Error("animation set '" + _boundSet->AssetName() + "', clip '" +
                                           clip.Name() + "': '" + Object().Path() + "' has no descendant '" +
                                           track.Path() + "'");
            } else if (track.Property() == AnimatedProperty::Color ||
                       track.Property() == AnimatedProperty::Alpha) {
                // A missing colour component leaves the transform set and the colour null.
                // WriteTracks checks the two separately, so the error is logged here at binding
                // and not on each frame.
                target.color = FindColorTarget(target.transform->Object());
                if (target.color == nullptr) {
                    GetEngine().GetLog().Error("animation set '" + _boundSet->AssetName() + "', clip '" +
                                               clip.Name() + "': '" + target.transform->Object().Path() +
                                               "' has no component with a colour to animate");
                }
            }
            // Added even when nothing was found: the position in this list must equal the track's
            // index in the clip.
            targets.push_back(target);
        }
        _targets.push_back(std::move(targets));
    }
}

int AnimationController::Parameter(const std::string& name, AnimationParameterType type, bool hold) const {
    Bind();
    // Searches by name alone, so that a name held with another type gets an error naming both
    // types rather than being taken for unknown.
    const auto held = std::find_if(_parameters.begin(), _parameters.end(),
                                   [&](const HeldParameter& parameter) { return parameter.name == name; });
    if (held != _parameters.end() && held->type == type) {
        return static_cast<int>(held - _parameters.begin());
    }
    const std::string typeName(ParameterTypeNames[static_cast<std::size_t>(type)]);
    if (held != _parameters.end()) {
        GetEngine().GetLog().Error(
            "animation controller of '" + Object().Path() + "': parameter '" + name + "' is a " +
            std::string(ParameterTypeNames[static_cast<std::size_t>(held->type)]) + ", not a " + typeName);
        return -1;
    }
    if (_boundSet != nullptr) {
        GetEngine().GetLog().Error("animation controller of '" + Object().Path() + "': animation set '" +
                                   _boundSet->AssetName() + "' has no " + typeName + " parameter '" + name +
                                   "'");
        return -1;
    }
    // Only reached without a set. Getters pass false, so asking about an unknown name neither
    // creates it nor fixes its type.
    if (!hold) {
        return -1;
    }
    // The value fields keep their defaults: flag false, number 0. The index stays usable until the
    // list is next rebuilt by Bind.
    _parameters.push_back({name, type});
    return static_cast<int>(_parameters.size() - 1);
}

void AnimationController::TraceParameter(const std::string& name, nlohmann::ordered_json value) const {
    Trace& trace = GetEngine().GetTrace();
    // Tested first so that the object path and the JSON are not built when nobody wants this kind.
    if (!trace.Wants("anim")) {
        return;
    }
    nlohmann::ordered_json fields = {{"object", Object().Path()}, {"param", name}};
    if (!value.is_null()) {
        fields["value"] = std::move(value);
    }
    trace.Write("anim", std::move(fields));
}

// Setting a trigger that is already set is traced again, unlike SetBool and SetFloat, which trace
// only a change. The flag stays up until a transition testing it is taken or ResetTrigger clears
// it.
void AnimationController::SetTrigger(const std::string& name) {
    const int index = Parameter(name, AnimationParameterType::Trigger, true);
    if (index >= 0) {
        _parameters[static_cast<std::size_t>(index)].flag = true;
        TraceParameter(name, nullptr);
    }
}

void AnimationController::ResetTrigger(const std::string& name) {
    const int index = Parameter(name, AnimationParameterType::Trigger, true);
    if (index >= 0) {
        _parameters[static_cast<std::size_t>(index)].flag = false;
    }
}

bool AnimationController::IsTriggerSet(const std::string& name) const {
    const int index = Parameter(name, AnimationParameterType::Trigger, false);
    return index >= 0 && _parameters[static_cast<std::size_t>(index)].flag;
}

void AnimationController::SetBool(const std::string& name, bool value) {
    const int index = Parameter(name, AnimationParameterType::Bool, true);
    // Without a set, a first SetBool with false adds the parameter but traces nothing, because a
    // new entry already holds false. SetFloat does the same with 0.
    if (index >= 0 && _parameters[static_cast<std::size_t>(index)].flag != value) {
        _parameters[static_cast<std::size_t>(index)].flag = value;
        TraceParameter(name, value);
    }
}

bool AnimationController::GetBool(const std::string& name) const {
    const int index = Parameter(name, AnimationParameterType::Bool, false);
    return index >= 0 && _parameters[static_cast<std::size_t>(index)].flag;
}

void AnimationController::SetFloat(const std::string& name, float value) {
    const int index = Parameter(name, AnimationParameterType::Float, true);
    if (index >= 0 && _parameters[static_cast<std::size_t>(index)].number != value) {
        _parameters[static_cast<std::size_t>(index)].number = value;
        TraceParameter(name, value);
    }
}

float AnimationController::GetFloat(const std::string& name) const {
    const int index = Parameter(name, AnimationParameterType::Float, false);
    return index >= 0 ? _parameters[static_cast<std::size_t>(index)].number : 0.0f;
}

std::string AnimationController::CurrentState() const {
    Bind();
    return _state >= 0 ? _boundSet->States()[static_cast<std::size_t>(_state)].name : std::string();
}

float AnimationController::StateTime() const {
    Bind();
    if (_state < 0) {
        return 0.0f;
    }
    const AnimationState& state = _boundSet->States()[static_cast<std::size_t>(_state)];
    // A non-looping clip's time keeps growing after its end, so it is capped here: with length 2
    // and _time 2.5 the result is 2.
    return static_cast<float>(std::min(_time, static_cast<double>(_boundSet->Clips()[state.clip].Length())));
}

float AnimationController::NormalizedTime() const {
    Bind();
    if (_state < 0) {
        return 0.0f;
    }
    const AnimationState& state = _boundSet->States()[static_cast<std::size_t>(_state)];
    const double length = _boundSet->Clips()[static_cast<std::size_t>(state.clip)].Length();
    // With a clip of length 2, three completed passes and _time 0.5, this gives (3 × 2 + 0.5) / 2
    // = 3.25. The time is not capped, so a non-looping clip goes on past 1 after its end, and an
    // exit time above 1 can still be reached.
    return static_cast<float>((static_cast<double>(_passes) * length + _time) / length);
}

void AnimationController::OnEnabled() {
    _animation.Join(*this);
}

void AnimationController::OnDisabled() {
    _animation.Leave(*this);
}

// Resets everything that belongs to one play of a state, an ongoing fade included. The counter
// grows even when the same state is entered again, which is how FireEvents and WriteTracks detect
// a restart caused by a callback.
void AnimationController::Enter(int state) const {
    _blendDuration = 0.0;
    _state = state;
    _time = 0.0;
    _passes = 0;
    _nextEvent = 0;
    ++_playCount;
}

bool AnimationController::Holds(const AnimationTransition& transition) const {
    // The tolerance absorbs rounding in the summed frame deltas: with an exit time of 1, a
    // normalised time of 0.9999995 already counts.
    if (transition.exitTime && NormalizedTime() + EventTolerance < *transition.exitTime) {
        return false;
    }
    // Conditions are joined by "and". A transition with neither an exit time nor conditions
    // therefore holds at once.
    for (const AnimationCondition& condition : transition.conditions) {
        const HeldParameter& value = _parameters[static_cast<std::size_t>(condition.parameter)];
        bool holds = false;
        switch (condition.kind) {
            case ConditionKind::TriggerSet:
                holds = value.flag;
                break;
            case ConditionKind::BoolEquals:
                holds = value.flag == condition.boolValue;
                break;
            case ConditionKind::FloatGreater:
                holds = value.number > condition.threshold;
                break;
            case ConditionKind::FloatLess:
                holds = value.number < condition.threshold;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

void AnimationController::TakeTransition() {
    const auto& transitions = _boundSet->Transitions();
    const AnimationTransition* taken = nullptr;
    for (const AnimationTransition& transition : transitions) {
        if (transition.from == AnimationTransition::AnyState && transition.to != _state &&
            Holds(transition)) {
            taken = &transition;
            break;
        }
    }
    // Runs only if no any-state transition was found; the check on the result in the loop head
    // also stops it at the first match.
    for (std::size_t i = 0; taken == nullptr && i < transitions.size(); ++i) {
        if (transitions[i].from == _state && Holds(transitions[i])) {
            taken = &transitions[i];
        }
    }
    if (taken == nullptr) {
        return;
    }
    // Clears only the triggers of the transition taken. Triggers tested by transitions that lost
    // or did not hold stay set for later updates.
    for (const AnimationCondition& condition : taken->conditions) {
        if (condition.kind == ConditionKind::TriggerSet) {
            _parameters[static_cast<std::size_t>(condition.parameter)].flag = false;
        }
    }
    // Has to come before BeginBlend, which reads the tracks of the entered state and sets the
    // blend duration that Enter clears.
    Enter(taken->to);
    if (taken->duration > 0.0f) {
        BeginBlend(taken->duration);
    }
}

// Reads the pose from the transforms themselves rather than from the old clip, so it also captures
// a half-finished fade. Entries follow the entered clip's tracks; objects that only the old clip
// moved are not faded.
void AnimationController::BeginBlend(float duration) {
    const AnimationState& state = _boundSet->States()[static_cast<std::size_t>(_state)];
    const auto& tracks = _boundSet->Clips()[static_cast<std::size_t>(state.clip)].Tracks();
    const auto& targets = _targets[static_cast<std::size_t>(state.clip)];
    _blendFrom.assign(tracks.size(), BlendSource{});
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Transform* transform = targets[i].transform;
        if (transform == nullptr) {
            continue;
        }
        switch (tracks[i].Property()) {
            case AnimatedProperty::LocalPosition:
                _blendFrom[i].vector = transform->LocalPosition();
                break;
            case AnimatedProperty::LocalScale:
                _blendFrom[i].vector = transform->LocalScale();
                break;
            case AnimatedProperty::LocalRotation:
                _blendFrom[i].rotation = transform->LocalRotation();
                break;
            default:
                break;
        }
    }
    _blendDuration = duration;
    _blendElapsed = 0.0;
}

float AnimationController::BlendWeight() const {
    if (_blendDuration <= 0.0) {
        return 1.0f;
    }
    // A fade of 0.2 seconds with 0.05 played gives 0.25.
    return static_cast<float>(std::clamp(_blendElapsed / _blendDuration, 0.0, 1.0));
}

double AnimationController::StateSpeed() const {
    const AnimationState& state = _boundSet->States()[static_cast<std::size_t>(_state)];
    double speed = state.speed;
    if (state.speedParameter >= 0) {
        speed *= _parameters[static_cast<std::size_t>(state.speedParameter)].number;
    }
    // A speed of 1.5 with its parameter at 2 gives 3; with the parameter at -1 the product -1.5
    // becomes 0, so clip time never runs backwards.
    return std::max(speed, 0.0);
}

void AnimationController::Advance(float deltaTime) {
    if (!IsLive()) {
        return;
    }
    Bind();
    if (_boundSet == nullptr) {
        return;
    }
    // Events may swap the set: the one being played stays alive until this update ends.
    const std::shared_ptr<const AnimationSet> playing = _boundSet;
    TakeTransition();
    // Added after the transition, which resets it to 0, so the entered state's first frame counts:
    // a 0.1 second fade at a 0.02 second delta starts with weight 0.2. It uses the raw delta,
    // while the line below applies the speed of the state now playing.
    _blendElapsed += deltaTime;
    AdvanceState(static_cast<double>(deltaTime) * StateSpeed());
    // An event may have disabled the controller or removed its set. If it gave another set
    // instead, the pose written now is that set's entry state at time 0.
    if (IsLive() && _boundSet != nullptr) {
        WriteTracks();
    }
}

void AnimationController::AdvanceState(double distance) {
    const AnimationState& state = _boundSet->States()[static_cast<std::size_t>(_state)];
    const double length = _boundSet->Clips()[static_cast<std::size_t>(state.clip)].Length();
    double remaining = distance;
    for (;;) {
        const double previous = _time;
        const double reached = _time + remaining;
        if (state.loop && reached > 0.0 && reached + EventTolerance >= length) {
            // The rest of this pass, its end included, then a new pass from time 0.
            _time = length;
            // After a stop the position fields may already belong to another state, or mark where
            // to resume, so they must not be touched again.
            if (!FireEvents(length, previous)) {
                return;
            }
            // The tolerance can end a pass slightly early, with the time reached still below the
            // length; the clamp then starts the new pass at 0 rather than below it.
            remaining = std::max(reached - length, 0.0);
            _time = 0.0;
            ++_passes;
            _nextEvent = 0;
            continue;
        }
        // Stored before the events fire, so that a called method asking for the state time sees
        // the time reached, and a restart it causes is not overwritten afterwards.
        _time = reached;
        FireEvents(std::min(reached, length), previous);
        return;
    }
}

// Holds its own reference to the set, since a called method may replace it while the event and
// clip are still in use.
bool AnimationController::FireEvents(double until, double previousTime) {
    const std::uint64_t play = _playCount;
    const std::shared_ptr<const AnimationSet> set = _boundSet;
    const AnimationState& state = set->States()[static_cast<std::size_t>(_state)];
    const auto& events = set->Clips()[static_cast<std::size_t>(state.clip)].Events();
    while (_nextEvent < events.size() && events[_nextEvent].time <= until + EventTolerance) {
        // The index moves on before the call, so an event that disables the controller is not
        // fired a second time on resuming.
        const AnimationEvent& event = events[_nextEvent++];
        const int called = GetEngine().Types().InvokeOnObject(Object(), event.method, event.argument);
        if (called == 0) {
            GetEngine().GetLog().Error("animation event '" + event.method + "' of clip '" +
                                       set->Clips()[static_cast<std::size_t>(state.clip)].Name() + "' in '" +
                                       set->AssetName() + "': no component of '" + Object().Path() +
                                       "' offers that method");
        }
        // Tested before liveness: once another state has been entered, _time is that state's and
        // must not be set back to this event.
        if (_playCount != play) {
            return false;
        }
        // Going from 0.4 to 0.8 with an event at 0.5 that disables the controller leaves the time
        // at 0.5, and the other 0.3 is dropped. Taking the later of the two times keeps the clip
        // from stepping back behind where this advance began.
        if (!IsLive()) {
            // Resume from this event when enabled again.
            _time = std::max(previousTime, static_cast<double>(event.time));
            return false;
        }
    }
    return true;
}

void AnimationController::WriteRotation(Transform& transform, BlendSource& sample, bool held) {
    const Quat current = transform.LocalRotation();
    // A bitwise comparison, so the smallest outside change to the rotation, such as code
    // offsetting a bone, makes the sample be written again.
    if (held && sample.written && std::memcmp(&current, &sample.left, sizeof(Quat)) == 0) {
        return;
    }
    transform.SetLocalRotation(sample.rotation);
    // Read back rather than copied from the sample, because the transform may hold a normalised
    // value whose bits differ.
    sample.left = transform.LocalRotation();
    sample.written = true;
}

void AnimationController::WriteTracks() {
    const std::uint64_t play = _playCount;
    const std::shared_ptr<const AnimationSet> set = _boundSet;
    const AnimationState& state = set->States()[static_cast<std::size_t>(_state)];
    const AnimationClip& clip = set->Clips()[static_cast<std::size_t>(state.clip)];
    const float time = static_cast<float>(std::min(_time, static_cast<double>(clip.Length())));
    const float weight = BlendWeight();
    const bool blending = weight < 1.0f;
    if (!blending) {
        // The fade is over, so later frames get the full weight without looking at the elapsed
        // time.
        _blendDuration = 0.0;
    }
    // Exact equality is intended: a clip standing still yields the same float each frame, and any
    // movement must sample anew.
    const bool held = _sampledState == _state && _sampledTime == time;
    // Kept only once the whole pass has run: an activation below may end it early.
    _sampledState = -1;
    const auto& tracks = clip.Tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& track = tracks[i];
        // Copied rather than referenced, because activating an object below can lead to a set swap
        // that clears the target lists.
        const TrackTarget target = _targets[static_cast<std::size_t>(state.clip)][i];
        if (target.transform == nullptr) {
            continue;
        }
        BlendSource& sample = _samples[i];
        switch (track.Property()) {
            case AnimatedProperty::LocalPosition:
                sample.vector = held ? sample.vector : track.SampleVector(time);
                target.transform->SetLocalPosition(
                    blending ? glm::mix(_blendFrom[i].vector, sample.vector, weight) : sample.vector);
                break;
            case AnimatedProperty::LocalRotation:
                sample.rotation = held ? sample.rotation : track.SampleRotation(time);
                if (blending) {
                    // The transform receives a blended value, so what the sample last left there
                    // no longer applies. Clearing this forces a real write on the first frame
                    // after the fade, even if the clip time has not moved.
                    sample.written = false;
                    target.transform->SetLocalRotation(glm::slerp(_blendFrom[i].rotation, sample.rotation, weight));
                } else {
                    WriteRotation(*target.transform, sample, held);
                }
                break;
            case AnimatedProperty::LocalScale:
                sample.vector = held ? sample.vector : track.SampleVector(time);
                target.transform->SetLocalScale(
                    blending ? glm::mix(_blendFrom[i].vector, sample.vector, weight) : sample.vector);
                break;
            case AnimatedProperty::Active:
                // Activation runs lifecycle hooks, which may swap this set or switch this controller off.
                target.transform->Object().SetActive(track.SampleFlag(time));
                // Either way the remaining tracks must not be written: they belong to a play that
                // has ended, or to a controller now switched off. The kept samples stay marked
                // invalid.
                if (_playCount != play || !IsLive()) {
                    return;
                }
                break;
            case AnimatedProperty::Color:
                if (target.color != nullptr) {
                    // The current colour is read back first so that its alpha survives; the alpha
                    // track below does the reverse, which makes the order of the two tracks
                    // irrelevant.
                    Color color = target.color->GetColor();
                    const Color sampled = track.SampleColor(time);
                    color.r = sampled.r;
                    color.g = sampled.g;
                    color.b = sampled.b;
                    target.color->SetColor(color);
                }
                break;
            case AnimatedProperty::Alpha:
                if (target.color != nullptr) {
                    Color color = target.color->GetColor();
                    color.a = track.SampleNumber(time);
                    target.color->SetColor(color);
                }
                break;
        }
    }
    // A hook that ran a pass of its own in the middle left samples of its time in part of the list.
    const bool interrupted = _sampledState != -1;
    // The marker was set to -1 before the loop, so another value here means a nested pass
    // completed meanwhile. The list may then mix samples of two times, and the next pass has to
    // sample afresh.
    _sampledState = interrupted ? -1 : _state;
    _sampledTime = time;
}

}  // namespace platform
