#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/data/AssetLibrary.h"

namespace platform {

enum class AnimationParameterType { Trigger, Bool, Float };

// A named input of the state machine. A trigger stays set until a transition that tests it fires
// (which consumes it) or it is reset.
struct AnimationParameter {
    std::string name;
    AnimationParameterType type = AnimationParameterType::Trigger;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
};

enum class ConditionKind { TriggerSet, BoolEquals, FloatGreater, FloatLess };

struct AnimationCondition {
    int parameter = 0;  // index into the set's parameters
    ConditionKind kind = ConditionKind::TriggerSet;
    bool boolValue = false;  // BoolEquals
    float threshold = 0.0f;  // FloatGreater, FloatLess: strictly greater or less than this
};

// A state plays one clip at `speed` × (the float parameter `speedParameter`, when it has one)
// clip seconds per second.
struct AnimationState {
    std::string name;
    int clip = 0;  // index into the set's clips
    bool loop = false;
    float speed = 1.0f;       // authored 0..100
    int speedParameter = -1;  // index of a float parameter, or -1
};

// From a state (or from any state) to another, when every condition holds and, with an exit time,
// once the state has played that many passes of its clip (normalised time: 0.9 is 90 % of the first
// pass, 1.5 half of the second). With a duration, the pose the objects held when the transition was
// taken fades into the entered state's over that many seconds of the controller's clock; without
// one the entered state's pose shows at once.
struct AnimationTransition {
    static constexpr int AnyState = -1;

    int from = AnyState;  // index into the set's states, or AnyState
    int to = 0;
    std::optional<float> exitTime;
    float duration = 0.0f;  // seconds, 0..60
    std::vector<AnimationCondition> conditions;
};

// An animation set: the parameters, states, transitions and clips of one animation controller,
// loaded from one JSON file below the assets folder (clips live inside the file):
//
//   {"parameters": [{"name": "Fire", "type": "trigger"},
//                   {"name": "Aim", "type": "bool", "default": false},
//                   {"name": "Speed", "type": "float", "default": 1}],
//    "entry": "Idle",
//    "states": [{"name": "Idle", "clip": "Idle", "loop": true, "speed": 1, "speedParameter": "Speed"},
//               {"name": "Shoot", "clip": "Shoot"}],
//    "transitions": [{"from": "Idle", "to": "Shoot", "duration": 0.1,
//                     "conditions": [{"parameter": "Fire"}]},
//                    {"from": "Shoot", "to": "Idle", "exitTime": 1},
//                    {"from": "*", "to": "Idle",
//                     "conditions": [{"parameter": "Aim", "equals": false}]}],
//    "clips": {"Idle": {"length": 1, "tracks": [...]},
//              "Shoot": {"length": 0.5,
//                        "events": [{"time": 0.1, "method": "Fire"},
//                                   {"time": 0.4, "method": "Ready", "argument": 1}],
//                        "tracks": [{"path": "Gun", "property": "localPosition",
//                                    "keys": [{"time": 0, "value": [0, 0, 0]},
//                                             {"time": 0.5, "value": [0, 0, -0.1]}]}]}}}
//
// Conditions: {"parameter": trigger} (set), {"parameter": bool, "equals": true|false},
// {"parameter": float, "greater": x} or {"parameter": float, "less": x}. "from": "*" is any state.
// "duration" (seconds, 0 when absent) cross-fades the transition: see AnimationTransition.
// Track properties: localPosition, localScale ([x, y, z]), localRotation (Euler degrees [x, y, z]),
// active (true|false), color (a colour), alpha (a number).
class AnimationSet : public Asset {
public:
    static constexpr const char* AssetKind = "an animation set";
    static std::shared_ptr<AnimationSet> LoadAsset(const AssetSource& source, LoadErrors& errors);

    const std::vector<AnimationParameter>& Parameters() const { return _parameters; }
    const std::vector<AnimationState>& States() const { return _states; }
    const std::vector<AnimationTransition>& Transitions() const { return _transitions; }
    const std::vector<AnimationClip>& Clips() const { return _clips; }
    int EntryState() const { return _entry; }

    // Indices by name, or -1.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    friend class AnimationSetReader;

    std::vector<AnimationParameter> _parameters;
    std::vector<AnimationState> _states;
    std::vector<AnimationTransition> _transitions;
    std::vector<AnimationClip> _clips;
    int _entry = 0;
};

}  // namespace platform
