/*
 * Maintains a tree of poses in which the local values are the source and world values are computed
 * from the parent chain and cached. A write that changes a local value goes through Moved, which
 * drops the cached world values here and below; the next read computes its value again and calls
 * Seen, so that a later write marks afresh. World setters convert through the parent into local
 * values. Reads climb _parent while marking descends _children, so SetParent must keep both ends
 * of the link in agreement.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"

namespace platform {

// The first child with a matching name is final, with no going back: given two children named Arm,
// "Arm/Hand" searches only the first. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const auto& children = current->_children;
        const auto it = std::find_if(children.begin(), children.end(),
                                     [name](const Transform* child) { return child->Object().Name() == name; });
        if (it == children.end()) {
            return nullptr;
        }
        current = *it;
    }
    return const_cast<Transform*>(current);
}

Transform& Transform::Root() {
    Transform* current = this;
    while (current->_parent != nullptr) {
        current = current->_parent;
    }
    return *current;
}

bool Transform::IsDescendantOf(const Transform& ancestor) const {
    for (const Transform* current = this; current != nullptr; current = current->_parent) {
        if (current == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _parent || (parent != nullptr && parent->IsDescendantOf(*this))) {
        return;
    }
    // Read before the link changes, because afterwards these would be computed under the new
    // parent.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    const bool wasActive = _object.ActiveInHierarchy();
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    _placements.Reparented();
    Moved();
    if (_parent != nullptr) {
        _parent->_children.push_back(this);
    }
    if (keepWorldPose) {
        const Vec3 parentScale = _parent != nullptr ? _parent->LossyScale() : Vec3(1.0f);
        // A parent axis scaled to zero cannot be divided out, so the local scale there becomes 0,
        // not infinity or NaN. Otherwise a world scale of 6 under a parent scale of 2 gives 3.
        auto divide = [](float value, float scale) { return scale == 0.0f ? 0.0f : value / scale; };
        // Written without a call to Moved: the one above has already marked this transform and
        // emptied its cache, and nothing since has read its world values.
        _localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
        SetPositionAndRotation(worldPosition, worldRotation);
    }
    _object.HierarchyChanged(wasActive);
}

void Transform::Moved() {
    _placements.Advance();
    Mark();
}

void Transform::Mark() {
    // Three writes with no read between them raise a version of 5 to 6 just once: the first marks,
    // the others stop here. After a read clears the mark, the next write gives 7.
    if (_changeUnseen) {
        return;
    }
    _changeUnseen = true;
    ++_worldVersion;
    _cached = 0;
    for (Transform* child : _children) {
        child->Mark();
    }
}

// Ancestors are cleared as well, because a change to one still marked would stop there and never
// reach this transform, leaving its cached values stale.
void Transform::Seen() const {
    // Marked ancestors form an unbroken run up from here (see the invariant), so clearing stops at
    // the first unmarked one.
    for (const Transform* current = this; current != nullptr && current->_changeUnseen;
         current = current->_parent) {
        current->_changeUnseen = false;
    }
}

// The world values are computed by walking up the chain from this transform's own local values,
// the same way each time, so that a cached value equals a fresh one to the last bit.
Vec3 Transform::Position() const {
    if ((_cached & CachedPosition) == 0) {
        _worldPosition = _parent == nullptr ? _localPosition : _parent->TransformPoint(_localPosition);
        _cached |= CachedPosition;
        Seen();
    }
    return _worldPosition;
}

Quat Transform::Rotation() const {
    if ((_cached & CachedRotation) == 0) {
        Quat rotation = _localRotation;
        for (const Transform* current = _parent; current != nullptr; current = current->_parent) {
            rotation = current->_localRotation * rotation;
        }
        _worldRotation = rotation;
        _cached |= CachedRotation;
        Seen();
    }
    return _worldRotation;
}

Vec3 Transform::LossyScale() const {
    if ((_cached & CachedScale) == 0) {
        Vec3 scale = _localScale;
        for (const Transform* current = _parent; current != nullptr; current = current->_parent) {
            scale *= current->_localScale;
        }
        _worldScale = scale;
        _cached |= CachedScale;
        Seen();
    }
    return _worldScale;
}

const Quat& Transform::InverseLocalRotation() const {
    if (!_inverseLocalKnown) {
        _inverseLocalRotation = glm::inverse(_localRotation);
        _inverseLocalKnown = true;
    }
    return _inverseLocalRotation;
}

const Quat& Transform::InverseRotation() const {
    // Seen is not called here: Rotation either calls it or finds its value cached, which means the
    // mark is already cleared.
    if ((_cached & CachedInverseRotation) == 0) {
        _inverseRotation = glm::inverse(Rotation());
        _cached |= CachedInverseRotation;
    }
    return _inverseRotation;
}

void Transform::SetPosition(Vec3 position) {
    SetLocalPosition(_parent == nullptr ? position : _parent->InverseTransformPoint(position));
}

void Transform::SetRotation(const Quat& rotation) {
    const Quat normalized = glm::normalize(rotation);
    // The parent's world rotation is taken off on the left. Normalising the product removes its
    // rounding error, since AssignLocalRotation stores what it is given.
    AssignLocalRotation(_parent == nullptr ? normalized : glm::normalize(_parent->InverseRotation() * normalized));
}

void Transform::SetPositionAndRotation(Vec3 position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::TransformPoint(Vec3 localPoint) const {
    const Vec3 inParent = math::PointToWorld(_localPosition, _localRotation, _localScale, localPoint);
    return _parent == nullptr ? inParent : _parent->TransformPoint(inParent);
}

// The recursion reaches the root first and undoes one local pose at each level on the way back
// down, the reverse of TransformPoint.
Vec3 Transform::InverseTransformPoint(Vec3 worldPoint) const {
    const Vec3 inParent = _parent == nullptr ? worldPoint : _parent->InverseTransformPoint(worldPoint);
    return math::PointToLocalByInverse(_localPosition, InverseLocalRotation(), _localScale, inParent);
}

Vec3 Transform::InverseTransformDirection(Vec3 worldDirection) const {
    return InverseRotation() * worldDirection;
}

void Transform::Translate(Vec3 offset, Space relativeTo) {
    // The offset is turned but not scaled: under a parent scaled by 2, an offset of 1 still moves
    // the object 1 world unit.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    const Quat turn = math::FromEuler(eulerDegrees);
    if (relativeTo == Space::Self) {
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp) { SetRotation(math::LookRotation(worldPoint - Position(), worldUp)); }

// Multiplied afresh on each call. Unlike Rotation and LossyScale taken together, the product keeps
// the skew from rotated, unevenly scaled parents.
Mat4 Transform::LocalToWorld() const {
    Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Mat4(1.0f), _localScale);
    return _parent == nullptr ? local : _parent->LocalToWorld() * local;
}

}  // namespace platform
