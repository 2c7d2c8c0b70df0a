#include "platform/physics/RayPathFilter.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsQueries.h"

namespace platform {

namespace {

// World units, and a share of the largest coordinate: the slab test computes its entry and exit
// distances in floats, a few units in the last place off; these margins are orders above that.
constexpr float AbsolutePadding = 1e-3f;
constexpr float RelativePadding = 1e-5f;

bool Finite(Vec3 point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

Vec3 FromBullet(const btVector3& vector) {
    return {vector.x(), vector.y(), vector.z()};
}

}  // namespace

void RayPathFilter::Begin() {
    _count = 0;
    _anyPath = false;
    _all = false;
}

void RayPathFilter::Include(Vec3 from, Vec3 to) {
    if (!Finite(from) || !Finite(to)) {
        _all = true;
        return;
    }
    const Vec3 low = glm::min(from, to);
    const Vec3 high = glm::max(from, to);
    _paths = _anyPath ? Box{glm::min(_paths.low, low), glm::max(_paths.high, high)} : Box{low, high};
    _anyPath = true;
}

void RayPathFilter::Gather(PhysicsWorld& world, LayerMask layers, TriggerQuery triggers) {
    if (_all || !_anyPath) {
        return;
    }
    _layers = layers;
    _triggers = triggers != TriggerQuery::Ignore;
    const auto* tree = dynamic_cast<const btDbvtBroadphase*>(world.NativeWorld().getBroadphase());
    if (tree == nullptr) {
        _all = true;
        return;
    }
    // One padding for the group, at least each path's own (its largest coordinate is at least theirs),
    // laid on the gathered volumes so that each path is tested as it is.
    _pad = Padding(_paths.low, _paths.high);
    const Box near{_paths.low - Vec3(_pad), _paths.high + Vec3(_pad)};
    // The same two trees, moving and fixed, that a ray walks.
    Collect(tree->m_sets[0].m_root, near);
    Collect(tree->m_sets[1].m_root, near);
}

bool RayPathFilter::MayMeet(Vec3 from, Vec3 to) const {
    if (_all) {
        return true;
    }
    const Box path{glm::min(from, to), glm::max(from, to)};
    for (std::size_t i = 0; i < _count; ++i) {
        if (Overlap(path, _volumes[i])) {
            return true;
        }
    }
    return false;
}

void RayPathFilter::Collect(const btDbvtNode* node, const Box& near) {
    if (node == nullptr || _all) {
        return;
    }
    const Box volume{FromBullet(node->volume.Mins()), FromBullet(node->volume.Maxs())};
    if (!Overlap(near, volume)) {
        return;
    }
    if (node->isinternal()) {
        Collect(node->childs[0], near);
        Collect(node->childs[1], near);
        return;
    }
    if (!Tested(*node)) {
        return;
    }
    if (_count == MaxVolumes) {
        _all = true;
        return;
    }
    _volumes[_count++] = {volume.low - Vec3(_pad), volume.high + Vec3(_pad)};
}

bool RayPathFilter::Tested(const btDbvtNode& leaf) const {
    // The broadphase's leaves hold its proxies, whose client is the collision object.
    const auto& proxy = *static_cast<const btBroadphaseProxy*>(leaf.data);
    return physics::PhysicsQueries::Tests(*static_cast<const btCollisionObject*>(proxy.m_clientObject), _layers,
                                          _triggers);
}

float RayPathFilter::Padding(Vec3 low, Vec3 high) {
    const Vec3 reach = glm::max(glm::abs(low), glm::abs(high));
    return AbsolutePadding + RelativePadding * std::max({reach.x, reach.y, reach.z});
}

bool RayPathFilter::Overlap(const Box& a, const Box& b) {
    return a.low.x <= b.high.x && a.high.x >= b.low.x && a.low.y <= b.high.y && a.high.y >= b.low.y &&
           a.low.z <= b.high.z && a.high.z >= b.low.z;
}

}  // namespace platform
