#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/PlacementClock.h"
#include "platform/math/Math.h"

namespace platform {

class SceneObject;

enum class Space { Self, World };

// The pose of a scene object: local position, rotation and scale under an optional parent. World
// values are derived from the parent chain when first read after a change and kept until the
// transform or an ancestor changes again, so they never go stale and repeated reads cost nothing.
//
// The world-pose version changes whenever the world pose may have changed: a change of the local
// values or the parent of this transform or of any ancestor. A cache of data derived from the world
// pose (the physics layer's body poses) keeps the version it last saw and learns in one comparison
// that nothing has moved since. A write that leaves the local values as they were, to the bit, is no
// change: animation writes most bones with the values they already hold, and a held bone keeps its
// version, so what is derived from it holds too. A change marks the transform and its descendants;
// marking stops at a transform already marked and not looked at since, so a burst of changes costs
// one walk. Every change also advances the engine's placement clock.
class Transform {
public:
    Transform(SceneObject& object, PlacementClock& placements) : _object(object), _placements(placements) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return _object; }
    Transform* Parent() const { return _parent; }
    const std::vector<Transform*>& Children() const { return _children; }
    // Room for `count` children in all, so that attaching children up to that count allocates
    // nothing (a child list never gives its room back when children leave).
    void ReserveChildren(std::size_t count) { _children.reserve(count); }
    // The first child of this name, or of a path of names joined with '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    bool IsDescendantOf(const Transform& ancestor) const;

    // keepWorldPose: the object stays where it is in the world; otherwise its local values stay.
    void SetParent(Transform* parent, bool keepWorldPose = true);

    Vec3 LocalPosition() const { return _localPosition; }
    Quat LocalRotation() const { return _localRotation; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalPosition(Vec3 position) {
        if (!SameBits(position, _localPosition)) {
            _localPosition = position;
            Moved();
        }
    }
    void SetLocalRotation(const Quat& rotation) { AssignLocalRotation(glm::normalize(rotation)); }
    void SetLocalScale(Vec3 scale) {
        if (!SameBits(scale, _localScale)) {
            _localScale = scale;
            Moved();
        }
    }
    Vec3 LocalEulerAngles() const { return math::ToEuler(_localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) { AssignLocalRotation(math::FromEuler(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    // The product of the scales up the chain, ignoring skew from rotated, unevenly scaled parents.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 position);
    void SetRotation(const Quat& rotation);
    void SetPositionAndRotation(Vec3 position, const Quat& rotation);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }

    Vec3 Forward() const { return Rotation() * math::Forward; }
    Vec3 Right() const { return Rotation() * math::Right; }
    Vec3 Up() const { return Rotation() * math::Up; }

    Vec3 TransformPoint(Vec3 localPoint) const;
    Vec3 InverseTransformPoint(Vec3 worldPoint) const;
    Vec3 TransformDirection(Vec3 localDirection) const { return Rotation() * localDirection; }
    Vec3 InverseTransformDirection(Vec3 worldDirection) const;

    void Translate(Vec3 offset, Space relativeTo = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(Vec3 worldPoint, Vec3 worldUp = math::Up);

    // The world matrix (translation · rotation · scale down the chain).
    Mat4 LocalToWorld() const;

    // Changes whenever the world pose may have changed; equal values mean an unchanged world pose.
    std::uint64_t WorldPoseVersion() const {
        if (_changeUnseen) {
            Seen();
        }
        return _worldVersion;
    }

private:
    enum CachedValue : std::uint8_t {
        CachedPosition = 1,
        CachedRotation = 2,
        CachedScale = 4,
        CachedInverseRotation = 8
    };

    // Equal to the bit: -0 and +0 differ, so a value written again is exactly the value there.
    template <typename Value>
    static bool SameBits(const Value& a, const Value& b) {
        return std::memcmp(&a, &b, sizeof(Value)) == 0;
    }
    void AssignLocalRotation(const Quat& rotation) {
        if (!SameBits(rotation, _localRotation)) {
            _localRotation = rotation;
            _inverseLocalKnown = false;
            Moved();
        }
    }
    // The inverses are the very values glm::inverse gives for the rotations, kept because a write of
    // a world position maps the point through every ancestor's inverse: a ragdoll writes its bones
    // root first, so each ancestor's inverse serves all the bones below it.
    const Quat& InverseLocalRotation() const;
    const Quat& InverseRotation() const;

    // This transform's local values or parent changed: the clock advances, and the transform is marked.
    void Moved();
    // The world values of this transform and of every descendant go, and their versions change; a
    // transform marked already is left as it is, and so are its descendants (they are marked too).
    void Mark();
    // The world values of this transform are being looked at: the next change must reach it again.
    void Seen() const;

    SceneObject& _object;
    PlacementClock& _placements;
    Transform* _parent = nullptr;
    // Beside the parent, so that a check for a move costs one cache line.
    std::uint64_t _worldVersion = 0;
    // Set by a change, cleared when this transform or a descendant is looked at. Invariant: a marked
    // transform's descendants are all marked, so marking may stop at one.
    mutable bool _changeUnseen = false;
    std::vector<Transform*> _children;
    Vec3 _localPosition{0.0f};
    Quat _localRotation = math::Identity();
    Vec3 _localScale{1.0f};
    // The world values, each valid while its bit is in `_cached`.
    mutable Vec3 _worldPosition{0.0f};
    mutable Quat _worldRotation = math::Identity();
    mutable Vec3 _worldScale{1.0f};
    mutable std::uint8_t _cached = 0;
    // Depends on the local rotation alone: a change up the chain leaves it valid.
    mutable Quat _inverseLocalRotation = math::Identity();
    mutable bool _inverseLocalKnown = false;
    mutable Quat _inverseRotation = math::Identity();
};

}  // namespace platform
