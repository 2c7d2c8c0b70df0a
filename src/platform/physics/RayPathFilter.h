#pragma once

#include <array>
#include <cstddef>

#include "platform/core/LayerMask.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsWorld.h"

struct btDbvtNode;

namespace platform {

// Tells which short ray paths of one step (the moves of a particle effect's particles) may meet a
// collider, so that only those are cast as rays.
//
// A ray cast in the physics world walks the broadphase's trees and tests the shape of each leaf
// whose volume its segment enters and whose object the ray's layers and trigger rule take, and
// nothing else. A path whose box, padded against the rounding of the ray's own slab tests, overlaps
// no such leaf's volume therefore meets nothing, and leaving its ray out changes no result. The leaf volumes near a group of paths are gathered once, before their rays
// (which change nothing in the world); each path of the group is then tested against those few. When the world's
// broadphase is not a tree of volumes, when an endpoint is not finite, or when more volumes lie near
// than the filter holds, every path counts as one that may meet something.
class RayPathFilter {
public:
    // Leaf volumes held at once; a crowded neighbourhood casts every ray.
    static constexpr std::size_t MaxVolumes = 64;

    // Starts a step's gathering: no path yet, nothing near.
    void Begin();
    // Widens the neighbourhood by one path's segment, world units.
    void Include(Vec3 from, Vec3 to);
    // Gathers the leaf volumes of `world`'s broadphase that overlap the paths included since Begin,
    // of the objects a ray cast with `layers` and `triggers` would test (UseSettings counts triggers).
    void Gather(PhysicsWorld& world, LayerMask layers = LayerMask::All(),
                TriggerQuery triggers = TriggerQuery::Collide);
    // False only when the segment from `from` to `to`, one of those included, enters none of them.
    bool MayMeet(Vec3 from, Vec3 to) const;

private:
    struct Box {
        Vec3 low{0.0f};
        Vec3 high{0.0f};
    };

    void Collect(const btDbvtNode* node, const Box& near);
    // Whether a ray of the current gathering tests the leaf's object at all.
    bool Tested(const btDbvtNode& leaf) const;
    // World units by which a segment's box (or the included paths') is grown: a margin that outweighs
    // the rounding of a ray's slab test at those coordinates.
    static float Padding(Vec3 low, Vec3 high);
    static bool Overlap(const Box& a, const Box& b);

    std::array<Box, MaxVolumes> _volumes;  // grown by _pad
    float _pad = 0.0f;
    std::size_t _count = 0;
    Box _paths;
    bool _anyPath = false;
    bool _all = false;  // every path may meet something
    LayerMask _layers = LayerMask::All();  // of the gathering's rays
    bool _triggers = true;                 // whether its rays test triggers
};

}  // namespace platform
