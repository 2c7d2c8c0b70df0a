/*
 * Stores keys as a list of times beside a list of values, and samples them by finding the two keys
 * around a time and blending their values. The index found among the times is used in the value
 * list, so a track must hold one kind of value, added in ascending time, and at least one key
 * before it is sampled. A clip takes over its tracks and puts its events in time order.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace platform {

void AnimationTrack::AddVector(float time, Vec3 value) {
    _times.push_back(time);
    _vectors.push_back(value);
}

void AnimationTrack::AddRotation(float time, const Quat& value) {
    _times.push_back(time);
    // Slerp expects unit quaternions.
    _rotations.push_back(glm::normalize(value));
}

void AnimationTrack::AddColor(float time, const Color& value) {
    _times.push_back(time);
    _colors.push_back(value);
}

void AnimationTrack::AddNumber(float time, float value) {
    _times.push_back(time);
    _numbers.push_back(value);
}

void AnimationTrack::AddFlag(float time, bool value) {
    _times.push_back(time);
    _flags.push_back(value);
}

AnimationTrack::Segment AnimationTrack::Find(float time) const {
    // The first key after `time`; the segment runs from the key before it.
    const auto after = std::upper_bound(_times.begin(), _times.end(), time);
    // Before the first key, that key's value holds.
    if (after == _times.begin()) {
        return {0, 0, 0.0f};
    }
    if (after == _times.end()) {
        return {_times.size() - 1, _times.size() - 1, 0.0f};
    }
    // With keys at 0, 2 and 4, time 3 gives from 1, to 2 and fraction 0.5; of two keys at the same
    // time, the later added one starts the segment.
    const std::size_t to = static_cast<std::size_t>(after - _times.begin());
    const std::size_t from = to - 1;
    const float span = _times[to] - _times[from];
    return {from, to, span > 0.0f ? (time - _times[from]) / span : 1.0f};
}

Vec3 AnimationTrack::SampleVector(float time) const {
    const Segment segment = Find(time);
    return math::Lerp(_vectors[segment.from], _vectors[segment.to], segment.fraction);
}

Quat AnimationTrack::SampleRotation(float time) const {
    const Segment segment = Find(time);
    return math::Slerp(_rotations[segment.from], _rotations[segment.to], segment.fraction);
}

Color AnimationTrack::SampleColor(float time) const {
    const Segment segment = Find(time);
    return Lerp(_colors[segment.from], _colors[segment.to], segment.fraction);
}

float AnimationTrack::SampleNumber(float time) const {
    const Segment segment = Find(time);
    return math::Lerp(_numbers[segment.from], _numbers[segment.to], segment.fraction);
}

bool AnimationTrack::SampleFlag(float time) const {
    // Steps: the segment's first key rules until the next key's time is reached.
    return _flags[Find(time).from];
}

AnimationClip::AnimationClip(std::string name, float length, std::vector<AnimationEvent> events,
                             std::vector<AnimationTrack> tracks)
    : _name(std::move(name)), _length(length), _events(std::move(events)), _tracks(std::move(tracks)) {
    // Stable, so events that share a time keep the order they were given in.
    std::stable_sort(_events.begin(), _events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

}  // namespace platform
