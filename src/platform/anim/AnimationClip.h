#pragma once

#include <string>
#include <vector>

#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace platform {

// What a keyframe track drives on its target object. Colour writes red, green and blue and keeps
// alpha; alpha writes only alpha, so the two compose. Both go through the target's ColorTarget.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Active, Color, Alpha };

// A call placed on a clip's timeline: when the clip's time passes `time` (seconds of clip time), the
// controller calls the named method, with the fixed argument, on the components of its own object.
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    MethodArgument argument;
};

// The keys of one property of one object, at or below the animated object. Keys are sorted by time
// (seconds of clip time); before the first key the first value holds, after the last the last.
// Vectors interpolate linearly, rotations by slerp, colours and alpha linearly, and the active flag
// steps: the value of the last key at or before the time.
class AnimationTrack {
public:
    AnimationTrack(std::string path, AnimatedProperty property)
        : _path(std::move(path)), _property(property) {}

    // Names from the animated object down, joined with '/'; "" for the animated object itself.
    const std::string& Path() const { return _path; }
    AnimatedProperty Property() const { return _property; }
    std::size_t KeyCount() const { return _times.size(); }

    // Keys are added in time order; the value kind is the property's.
    void AddVector(float time, Vec3 value);
    void AddRotation(float time, const Quat& value);
    void AddColor(float time, const Color& value);
    void AddNumber(float time, float value);
    void AddFlag(float time, bool value);

    Vec3 SampleVector(float time) const;
    Quat SampleRotation(float time) const;
    Color SampleColor(float time) const;
    float SampleNumber(float time) const;
    bool SampleFlag(float time) const;

private:
    struct Segment {
        std::size_t from = 0;
        std::size_t to = 0;
        float fraction = 0.0f;
    };
    Segment Find(float time) const;

    std::string _path;
    AnimatedProperty _property;
    std::vector<float> _times;
    std::vector<Vec3> _vectors;
    std::vector<Quat> _rotations;
    std::vector<Color> _colors;
    std::vector<float> _numbers;
    std::vector<bool> _flags;
};

// A named timeline of a set: its length in seconds, its events in time order and its tracks.
class AnimationClip {
public:
    // Events are sorted by time; events at the same time keep their authored order.
    AnimationClip(std::string name, float length, std::vector<AnimationEvent> events,
                  std::vector<AnimationTrack> tracks);

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    const std::vector<AnimationEvent>& Events() const { return _events; }
    const std::vector<AnimationTrack>& Tracks() const { return _tracks; }

private:
    std::string _name;
    float _length;
    std::vector<AnimationEvent> _events;
    std::vector<AnimationTrack> _tracks;
};

}  // namespace platform
