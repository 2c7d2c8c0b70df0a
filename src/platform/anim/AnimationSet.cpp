/*
 * Turns one JSON set file into an AnimationSet whose parts refer to each other by index, not by
 * name. LoadAsset parses the file, then hands an empty set to AnimationSetReader, which fills it
 * in dependency order: parameters, clips, states, entry, transitions. An error seldom ends the
 * reading; errors gather in the load context under the JSON step where they were found, so one
 * load can show many mistakes. LoadAsset compares the error count before and after, and drops the
 * whole set if it grew.
 */
#include "platform/anim/AnimationSet.h"

#include <algorithm>

#include "platform/data/JsonReader.h"

namespace platform {

namespace {

// Matches the name exactly, case included, and gives nothing for an unknown one. A new property
// needs a row here, a case in ReadKeyValue and a mention in ReadTrack's error text.
std::optional<AnimatedProperty> PropertyNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, AnimatedProperty> Names[] = {
        {"localPosition", AnimatedProperty::LocalPosition},
        {"localRotation", AnimatedProperty::LocalRotation},
        {"localScale", AnimatedProperty::LocalScale},
        {"active", AnimatedProperty::Active},
        {"color", AnimatedProperty::Color},
        {"alpha", AnimatedProperty::Alpha}};
    for (const auto& [text, property] : Names) {
        if (text == name) {
            return property;
        }
    }
    return std::nullopt;
}

// Shorter looping clips would make a frame loop through millions of passes.
constexpr float MinClipLength = 0.001f;  // seconds
// A faster state would, too: at most this many clip lengths a second of play (a negative speed
// would only stand still).
constexpr NumberRange StateSpeedRange = NumberRange::Between(0.0, 100.0);  // multiples of the clip's pace
// A cross-fade longer than a minute is a typing slip, not a transition.
constexpr NumberRange TransitionDurationRange = NumberRange::Between(0.0, 60.0);  // seconds

}  // namespace

// Reads one set file into an AnimationSet, reporting every problem with its JSON place.
class AnimationSetReader {
public:
    AnimationSetReader(AnimationSet& set, LoadContext& context) : _set(set), _context(context) {}

    // The sections are read in the order their lookups need, whatever their order in the file:
    // states look up clips and parameters, while the entry and the transitions look up states.
    // Reading transitions before states would report every state they name as missing.
    void Read(const Json& document) {
        if (!CheckKeys(document, {}, {"parameters", "entry", "states", "transitions", "clips"}, _context)) {
            return;
        }
        if (const auto parameters = document.find("parameters"); parameters != document.end()) {
            ForEach(*parameters, "parameters", [this](const Json& item) { ReadParameter(item); });
        }
        if (const Json* clips = FindRequired(document, "clips", _context)) {
            ReadClips(*clips);
        }
        if (const Json* states = FindRequired(document, "states", _context)) {
            ForEach(*states, "states", [this](const Json& item) { ReadState(item); });
            if (states->is_array() && states->empty()) {
                auto step = _context.Enter("states");
                _context.Error("a set needs at least one state");
            }
        }
        std::string entry;
        if (ReadRequired(document, "entry", entry, _context)) {
            _set._entry = _set.FindState(entry);
            // FindState gives -1 for an unknown name. The index returns to the field's default of
            // 0 after the report, and the error itself makes LoadAsset drop the set.
            if (_set._entry < 0) {
                auto step = _context.Enter("entry");
                _context.Error("no state named '" + entry + "'");
                _set._entry = 0;
            }
        }
        if (const auto transitions = document.find("transitions"); transitions != document.end()) {
            ForEach(*transitions, "transitions", [this](const Json& item) { ReadTransition(item); });
        }
    }

private:
    // Visits each item under the steps `key` and index, so an error in the visitor carries its
    // place in the list. The steps are named locals because an unnamed one would be destroyed
    // before the visit.
    template <class Visit>
    void ForEach(const Json& list, std::string_view key, Visit visit) {
        auto step = _context.Enter(key);
        if (!list.is_array()) {
            _context.Error("expected a list, found " + DescribeJsonType(list));
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto item = _context.Enter(i);
            visit(list[i]);
        }
    }

    void ReadParameter(const Json& data) {
        if (!CheckKeys(data, {}, {"name", "type", "default"}, _context)) {
            return;
        }
        AnimationParameter parameter;
        std::string type;
        if (!ReadRequired(data, "name", parameter.name, _context) ||
            !ReadRequired(data, "type", type, _context)) {
            return;
        }
        // The lookup sees just the parameters read so far: of two with the same name the first
        // stays and the second is reported.
        if (_set.FindParameter(parameter.name) >= 0) {
            auto step = _context.Enter("name");
            _context.Error("a parameter named '" + parameter.name + "' is already declared");
            return;
        }
        if (type == "trigger") {
            parameter.type = AnimationParameterType::Trigger;
            // This reports but does not return: the trigger is still declared, so conditions that
            // name it add no errors of their own. A bool or float with an unreadable default is
            // kept in the same way.
            if (data.contains("default")) {
                auto step = _context.Enter("default");
                _context.Error("a trigger has no default");
            }
        } else if (type == "bool") {
            parameter.type = AnimationParameterType::Bool;
            ReadOptional(data, "default", parameter.defaultBool, _context);
        } else if (type == "float") {
            parameter.type = AnimationParameterType::Float;
            ReadOptional(data, "default", parameter.defaultFloat, _context);
        } else {
            auto step = _context.Enter("type");
            _context.Error("unknown parameter type '" + type + "'; expected trigger, bool, float");
            return;
        }
        _set._parameters.push_back(std::move(parameter));
    }

    void ReadClips(const Json& clips) {
        auto step = _context.Enter("clips");
        if (!clips.is_object()) {
            _context.Error("expected an object of clips by name, found " + DescribeJsonType(clips));
            return;
        }
        for (const auto& [name, data] : clips.items()) {
            auto clipStep = _context.Enter(name);
            ReadClip(name, data);
        }
    }

    void ReadClip(const std::string& name, const Json& data) {
        if (!CheckKeys(data, {}, {"length", "events", "tracks"}, _context)) {
            return;
        }
        float length = 0.0f;
        if (!ReadRequired(data, "length", length, _context)) {
            return;
        }
        // The negated comparison also turns away NaN, which a plain `length < MinClipLength` would
        // let through. A length of 0.0005 is reported, 0.5 goes on.
        if (!(length >= MinClipLength)) {
            auto step = _context.Enter("length");
            _context.Error("a clip lasts at least " + ReadableNumber(MinClipLength) + " s");
            return;
        }
        // Events and tracks gather in locals because the clip takes both lists at construction. A
        // bad event or track is left out, but the clip is still added, so states that play it can
        // find it.
        std::vector<AnimationEvent> events;
        if (const auto list = data.find("events"); list != data.end()) {
            ForEach(*list, "events", [&](const Json& item) { ReadEvent(item, length, events); });
        }
        std::vector<AnimationTrack> tracks;
        if (const auto list = data.find("tracks"); list != data.end()) {
            ForEach(*list, "tracks", [&](const Json& item) { ReadTrack(item, length, tracks); });
        }
        _set._clips.emplace_back(name, length, std::move(events), std::move(tracks));
    }

    // Reads the "time" that events and keys share. Both ends of the clip are allowed: with a
    // length of 0.5, times 0 and 0.5 pass and 0.6 is reported. On false the callers give up the
    // item.
    bool ReadClipTime(const Json& data, float length, float& time) {
        if (!ReadRequired(data, "time", time, _context)) {
            return false;
        }
        if (time < 0.0f || time > length) {
            auto step = _context.Enter("time");
            _context.Error("time " + ReadableNumber(time) + " lies outside the clip (0 to " +
                           ReadableNumber(length) + " s)");
            return false;
        }
        return true;
    }

    void ReadEvent(const Json& data, float length, std::vector<AnimationEvent>& events) {
        if (!CheckKeys(data, {}, {"time", "method", "argument"}, _context)) {
            return;
        }
        AnimationEvent event;
        if (!ReadClipTime(data, length, event.time) ||
            !ReadRequired(data, "method", event.method, _context)) {
            return;
        }
        // Without the key the event keeps its default argument. Otherwise the JSON type picks the
        // stored type: 1 is kept as an int and 1.0 as a float, so the spelling of a number in the
        // file matters.
        if (const auto argument = data.find("argument"); argument != data.end()) {
            if (argument->is_boolean()) {
                event.argument = argument->get<bool>();
            } else if (argument->is_number_integer() || argument->is_number_unsigned()) {
                int number = 0;
                if (!ReadOptional(data, "argument", number, _context)) {
                    return;
                }
                event.argument = number;
            } else if (argument->is_number_float()) {
                float number = 0.0f;
                if (!ReadOptional(data, "argument", number, _context)) {
                    return;
                }
                event.argument = number;
            } else if (argument->is_string()) {
                event.argument = argument->get<std::string>();
            } else {
                auto step = _context.Enter("argument");
                _context.Error("an event's argument is a number, a string or true/false, found " +
                               DescribeJsonType(*argument));
                return;
            }
        }
        events.push_back(std::move(event));
    }

    void ReadTrack(const Json& data, float length, std::vector<AnimationTrack>& tracks) {
        if (!CheckKeys(data, {}, {"path", "property", "keys"}, _context)) {
            return;
        }
        std::string path;
        std::string propertyName;
        if (!ReadOptional(data, "path", path, _context) ||
            !ReadRequired(data, "property", propertyName, _context)) {
            return;
        }
        const std::optional<AnimatedProperty> property = PropertyNamed(propertyName);
        if (!property) {
            auto step = _context.Enter("property");
            _context.Error("unknown property '" + propertyName +
                           "'; expected localPosition, localRotation, localScale, active, color, alpha");
            return;
        }
        const Json* keys = FindRequired(data, "keys", _context);
        if (keys == nullptr) {
            return;
        }
        AnimationTrack track(path, *property);
        // The visitor returns nothing to ForEach, so failure is read from the error count. Leaving
        // on a changed count also keeps a "keys" value that is not a list from being reported
        // again as a track without keys.
        const std::size_t before = _context.Errors().Count();
        float previous = 0.0f;
        ForEach(*keys, "keys", [&](const Json& key) {
            float time = 0.0f;
            if (!CheckKeys(key, {}, {"time", "value"}, _context) || !ReadClipTime(key, length, time)) {
                return;
            }
            // Equal times are allowed: keys at 0, 0.2 and 0.2 pass, while 0.1 after them is
            // reported. The first key has nothing to be compared with.
            if (track.KeyCount() > 0 && time < previous) {
                auto step = _context.Enter("time");
                _context.Error("keys must be in time order");
                return;
            }
            if (ReadKeyValue(key, time, track)) {
                previous = time;
            }
        });
        if (_context.Errors().Count() != before) {
            return;
        }
        if (track.KeyCount() == 0) {
            auto step = _context.Enter("keys");
            _context.Error("a track needs at least one key");
            return;
        }
        tracks.push_back(std::move(track));
    }

    // Reads "value" in the type the track's property calls for and adds it with the matching Add
    // method; false means no key was added. A property without a case would reach the final
    // return, which reports nothing itself.
    bool ReadKeyValue(const Json& key, float time, AnimationTrack& track) {
        switch (track.Property()) {
            case AnimatedProperty::LocalPosition:
            case AnimatedProperty::LocalScale: {
                Vec3 value{0.0f};
                if (!ReadRequired(key, "value", value, PlacementRange, _context)) {
                    return false;
                }
                track.AddVector(time, value);
                return true;
            }
            case AnimatedProperty::LocalRotation: {
                Quat value = math::Identity();
                if (!ReadRequired(key, "value", value, _context)) {
                    return false;
                }
                track.AddRotation(time, value);
                return true;
            }
            case AnimatedProperty::Active: {
                bool value = false;
                if (!ReadRequired(key, "value", value, _context)) {
                    return false;
                }
                track.AddFlag(time, value);
                return true;
            }
            case AnimatedProperty::Color: {
                Color value;
                if (!ReadRequired(key, "value", value, _context)) {
                    return false;
                }
                track.AddColor(time, value);
                return true;
            }
            case AnimatedProperty::Alpha: {
                float value = 0.0f;
                if (!ReadRequired(key, "value", value, _context)) {
                    return false;
                }
                track.AddNumber(time, value);
                return true;
            }
        }
        return false;
    }

    // Gives the index of a clip by exact name, or -1. All clips are read before the first state,
    // so an index found here keeps its meaning.
    int FindClip(std::string_view name) const {
        for (std::size_t i = 0; i < _set._clips.size(); ++i) {
            if (_set._clips[i].Name() == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Adds one state, with its clip and speed parameter turned into indices. A missing, reserved
    // or repeated name drops the state; errors in the optional fields do not, as the report alone
    // is enough to fail the load.
    void ReadState(const Json& data) {
        if (!CheckKeys(data, {}, {"name", "clip", "loop", "speed", "speedParameter"}, _context)) {
            return;
        }
        AnimationState state;
        std::string clip;
        if (!ReadRequired(data, "name", state.name, _context) ||
            !ReadRequired(data, "clip", clip, _context)) {
            return;
        }
        // ReadStateName takes "*" in "from" as any state, so a state of that name could not be
        // told apart there.
        if (state.name == "*") {
            auto step = _context.Enter("name");
            _context.Error("'*' stands for any state in transitions and cannot name a state");
            return;
        }
        if (_set.FindState(state.name) >= 0) {
            auto step = _context.Enter("name");
            _context.Error("a state named '" + state.name + "' is already declared");
            return;
        }
        state.clip = FindClip(clip);
        if (state.clip < 0) {
            auto step = _context.Enter("clip");
            _context.Error("no clip named '" + clip + "' in this set");
            // Still declared, so that the entry and the transitions naming it report nothing more.
            _set._states.push_back(std::move(state));
            return;
        }
        ReadOptional(data, "loop", state.loop, _context);
        ReadOptional(data, "speed", state.speed, StateSpeedRange, _context);
        std::string speedParameter;
        // An absent key also counts as a successful read, so `contains` is tested too; without it
        // a state that has no speed parameter would be looked up under an empty name and reported.
        if (ReadOptional(data, "speedParameter", speedParameter, _context) &&
            data.contains("speedParameter")) {
            state.speedParameter =
                FindParameterOfType(speedParameter, AnimationParameterType::Float, "speedParameter");
        }
        _set._states.push_back(std::move(state));
    }

    // The index of a declared parameter of the given type; reports at `key` and gives -1 otherwise.
    int FindParameterOfType(const std::string& name, AnimationParameterType type, std::string_view key) {
        // Indexed by the enumerator's value, so the order must follow AnimationParameterType:
        // Trigger 0, Bool 1, Float 2.
        static constexpr std::string_view TypeNames[] = {"trigger", "bool", "float"};
        const int index = _set.FindParameter(name);
        auto step = _context.Enter(key);
        if (index < 0) {
            _context.Error("no parameter named '" + name + "'");
            return -1;
        }
        const AnimationParameterType actual = _set._parameters[static_cast<std::size_t>(index)].type;
        if (actual != type) {
            _context.Error("parameter '" + name + "' is a " +
                           std::string(TypeNames[static_cast<int>(actual)]) + "; expected a " +
                           std::string(TypeNames[static_cast<int>(type)]));
            return -1;
        }
        return index;
    }

    // A state's index, AnyState for "*" where allowed, nothing (reported) otherwise.
    std::optional<int> ReadStateName(const Json& data, std::string_view key, bool anyAllowed) {
        // Failure is an empty optional because -1 is taken: AnyState is -1, the same value
        // FindState gives for an unknown name.
        std::string name;
        if (!ReadRequired(data, key, name, _context)) {
            return std::nullopt;
        }
        // For "to" the star is not allowed and goes on to FindState, which cannot find it since
        // ReadState refuses that name, so it is reported as an unknown state.
        if (anyAllowed && name == "*") {
            return AnimationTransition::AnyState;
        }
        const int state = _set.FindState(name);
        if (state < 0) {
            auto step = _context.Enter(key);
            _context.Error("no state named '" + name + "'");
            return std::nullopt;
        }
        return state;
    }

    void ReadTransition(const Json& data) {
        if (!CheckKeys(data, {}, {"from", "to", "exitTime", "duration", "conditions"}, _context)) {
            return;
        }
        // Both ends are read before either is tested, so two wrong names are reported in one load.
        const std::optional<int> from = ReadStateName(data, "from", true);
        const std::optional<int> to = ReadStateName(data, "to", false);
        if (!from || !to) {
            return;
        }
        AnimationTransition transition;
        transition.from = *from;
        transition.to = *to;
        float exitTime = 0.0f;
        // The optional stays empty when the key is absent, because 0 is a real exit time: a
        // transition with "exitTime": 0 and no conditions is accepted, one with neither key is
        // reported below.
        if (data.contains("exitTime")) {
            if (!ReadOptional(data, "exitTime", exitTime, _context)) {
                return;
            }
            if (exitTime < 0.0f) {
                auto step = _context.Enter("exitTime");
                _context.Error("an exit time is a normalised time of 0 or more");
                return;
            }
            transition.exitTime = exitTime;
        }
        if (!ReadOptional(data, "duration", transition.duration, TransitionDurationRange, _context)) {
            return;
        }
        // A condition that failed to read is missing from the list, so without this count a
        // transition whose only condition was mistyped would also be reported as having none.
        const std::size_t before = _context.Errors().Count();
        if (const auto conditions = data.find("conditions"); conditions != data.end()) {
            ForEach(*conditions, "conditions", [&](const Json& item) { ReadCondition(item, transition); });
        }
        if (_context.Errors().Count() != before) {
            return;
        }
        if (!transition.exitTime && transition.conditions.empty()) {
            _context.Error("a transition needs conditions, an exit time or both");
            return;
        }
        _set._transitions.push_back(std::move(transition));
    }

    // Turns one condition into a parameter index, a kind and a value to test against. The
    // parameter's declared type decides which test keys are allowed, so the parameter must be
    // found first.
    void ReadCondition(const Json& data, AnimationTransition& transition) {
        if (!CheckKeys(data, {}, {"parameter", "equals", "greater", "less"}, _context)) {
            return;
        }
        std::string name;
        if (!ReadRequired(data, "parameter", name, _context)) {
            return;
        }
        const int index = _set.FindParameter(name);
        if (index < 0) {
            auto step = _context.Enter("parameter");
            _context.Error("no parameter named '" + name + "'");
            return;
        }
        AnimationCondition condition;
        condition.parameter = index;
        // Counts the test keys so that mixtures are refused. "greater": 1 with "less": 3 counts 2
        // and is reported; such a range takes two conditions, as all of a transition's conditions
        // must hold.
        const int tests = static_cast<int>(data.contains("equals")) +
                          static_cast<int>(data.contains("greater")) +
                          static_cast<int>(data.contains("less"));
        switch (_set._parameters[static_cast<std::size_t>(index)].type) {
            case AnimationParameterType::Trigger:
                if (tests != 0) {
                    _context.Error("a trigger condition only names its trigger");
                    return;
                }
                condition.kind = ConditionKind::TriggerSet;
                break;
            case AnimationParameterType::Bool:
                if (tests != 1 || !data.contains("equals")) {
                    _context.Error("a bool condition tests \"equals\": true or false");
                    return;
                }
                condition.kind = ConditionKind::BoolEquals;
                if (!ReadOptional(data, "equals", condition.boolValue, _context)) {
                    return;
                }
                break;
            case AnimationParameterType::Float:
                if (tests != 1 || data.contains("equals")) {
                    _context.Error("a float condition tests \"greater\" or \"less\" than a number");
                    return;
                }
                condition.kind =
                    data.contains("greater") ? ConditionKind::FloatGreater : ConditionKind::FloatLess;
                // The key must be chosen the same way as the kind above, or the threshold would
                // belong to the other test. The check on `tests` has already established that
                // exactly one of the two is present.
                if (!ReadOptional(data, data.contains("greater") ? "greater" : "less", condition.threshold,
                                  _context)) {
                    return;
                }
                break;
        }
        transition.conditions.push_back(condition);
    }

    AnimationSet& _set;
    LoadContext& _context;
};

// Gives null when the file cannot be read or anything in it was reported, so the caller does not
// receive a half-filled set.
std::shared_ptr<AnimationSet> AnimationSet::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    auto document = ReadJsonFile(source.file, source.name, errors);
    if (!document) {
        return nullptr;
    }
    // A set names no component types and holds no references: an empty registry serves its reading.
    LoadContext context(source.library, source.name, errors);
    auto set = std::make_shared<AnimationSet>();
    // The list may already hold errors from before this set, so the counts are compared instead of
    // tested for zero: 2 before and 3 after means this set failed.
    const std::size_t before = errors.Count();
    AnimationSetReader(*set, context).Read(*document);
    return errors.Count() == before ? set : nullptr;
}

int AnimationSet::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        if (_parameters[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// While states are still being read this sees just the earlier ones, which is how ReadState finds
// a repeated name. FindParameter serves ReadParameter in the same way.
int AnimationSet::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace platform
