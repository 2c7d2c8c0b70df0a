#include "platform/physics/PhysicsMembership.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/RigidBody.h"

namespace platform::physics {

namespace {

void SortByJoinOrder(std::vector<ColliderState*>& colliders) {
    std::sort(colliders.begin(), colliders.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
}

}  // namespace

PhysicsMembership::PhysicsMembership(const PhysicsSettings& settings, Log& log)
    : _joints(*this, log), _assembly(settings, _joints) {}

PhysicsMembership::~PhysicsMembership() {
    // The engine unloads every scene before its services go; whatever is left leaves Bullet before
    // the records and the Bullet world are freed.
    for (BodyState* body : _bodies) {
        _assembly.Withdraw(*body);
    }
    for (ColliderState* collider : _statics) {
        _assembly.RemoveStatic(*collider);
    }
}

BodyState& PhysicsMembership::StateOf(RigidBody& body) {
    std::unique_ptr<BodyState>& state = _members[static_cast<const Component*>(&body)].body;
    if (state == nullptr) {
        state = std::make_unique<BodyState>(body);
    }
    return *state;
}

BodyState* PhysicsMembership::FindState(const RigidBody& body) const {
    const Member* member = FindMember(body);
    return member != nullptr ? member->body.get() : nullptr;
}

const PhysicsMembership::Member* PhysicsMembership::FindMember(const Component& component) const {
    const auto found = _members.find(&component);
    return found != _members.end() ? &found->second : nullptr;
}

ColliderState& PhysicsMembership::StateOf(Collider& collider) {
    std::unique_ptr<ColliderState>& state = _members[static_cast<const Component*>(&collider)].collider;
    if (state == nullptr) {
        state = std::make_unique<ColliderState>(collider);
    }
    return *state;
}

// ---- Colliders ----

void PhysicsMembership::Join(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (collider.InWorld()) {
        return;
    }
    collider.id = _nextId++;
    collider.RefreshShape(component.WorldScale());
    if (BodyState* body = NearestBody(component, nullptr)) {
        Attach(collider, *body);
    } else {
        AddStatic(collider);
    }
}

void PhysicsMembership::Leave(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (!collider.InWorld()) {
        return;
    }
    if (collider.attachedBody != nullptr) {
        Detach(collider);
    } else {
        RemoveStatic(collider);
    }
    collider.id = 0;
}

void PhysicsMembership::Release(Collider& component) {
    Leave(component);
    _members.erase(static_cast<const Component*>(&component));
}

void PhysicsMembership::Changed(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (collider.attachedBody != nullptr) {
        _assembly.Rebuild(*collider.attachedBody);
    } else {
        _assembly.Refile(collider);
    }
}

BodyState* PhysicsMembership::NearestBody(const Collider& collider, const BodyState* leaving) const {
    for (const Transform* current = &collider.GetTransform(); current != nullptr;
         current = current->Parent()) {
        if (BodyState* state = LiveBodyOn(current->Object(), leaving)) {
            return state;
        }
    }
    return nullptr;
}

BodyState* PhysicsMembership::LiveBodyOn(const SceneObject& object, const BodyState* leaving) const {
    for (const auto& component : object.Components()) {
        const Member* member = FindMember(*component);
        BodyState* state = member != nullptr ? member->body.get() : nullptr;
        if (state != nullptr && state->inWorld && state != leaving) {
            return state;
        }
    }
    return nullptr;
}

void PhysicsMembership::Attach(ColliderState& collider, BodyState& body) {
    _assembly.Withdraw(body);
    collider.attachedBody = &body;
    body.colliders.push_back(&collider);
    SortByJoinOrder(body.colliders);
    if (!CollidersArriving(body)) {
        _assembly.Insert(body);
    }
}

// An object switched on brings its components to life in their order: a body listed before its
// colliders joins first, and each collider then joins it. Built only once the last of them has
// arrived, the body enters Bullet once instead of once per collider (a pooled bullet, every shot).
// Nothing runs a step in between: the colliders come in the same activation, and a body still
// waiting when the next step begins (a hook in between switched a collider off) is built then.
bool PhysicsMembership::CollidersArriving(const BodyState& body) const {
    if (!body.object.ActiveInHierarchy()) {
        return false;
    }
    for (const auto& component : body.object.Components()) {
        const auto* collider = dynamic_cast<const Collider*>(component.get());
        if (collider != nullptr && collider->Enabled() && !collider->IsLive()) {
            return true;
        }
    }
    return false;
}

void PhysicsMembership::Detach(ColliderState& collider) {
    BodyState& body = *collider.attachedBody;
    _assembly.Withdraw(body);
    _assembly.RemoveTrigger(collider);
    body.colliders.erase(std::find(body.colliders.begin(), body.colliders.end(), &collider));
    collider.attachedBody = nullptr;
    _assembly.Insert(body);
}

void PhysicsMembership::AddStatic(ColliderState& collider) {
    _statics.push_back(&collider);
    _assembly.InsertStatic(collider);
}

void PhysicsMembership::RemoveStatic(ColliderState& collider) {
    _assembly.RemoveStatic(collider);
    _statics.erase(std::find(_statics.begin(), _statics.end(), &collider));
}

// One look at each component: the object's live colliders not yet the body's are noted for adoption,
// unless the object (other than the body's own) holds a live body, which keeps them and everything
// below; then the object's notes are dropped and false tells the walk to go no deeper.
bool PhysicsMembership::AdoptFrom(const SceneObject& object, const BodyState& body, bool bodysOwnObject) {
    const std::size_t noted = _adopted.size();
    for (const auto& component : object.Components()) {
        const Member* member = FindMember(*component);
        if (member == nullptr) {
            continue;
        }
        if (member->body != nullptr) {
            if (!bodysOwnObject && member->body->inWorld) {
                _adopted.resize(noted);
                return false;
            }
            continue;
        }
        ColliderState& collider = *member->collider;
        if (collider.InWorld() && collider.attachedBody != &body) {
            _adopted.push_back(&collider);
        }
    }
    return true;
}

// ---- Bodies ----

void PhysicsMembership::Join(RigidBody& component) {
    BodyState& body = StateOf(component);
    if (body.inWorld) {
        return;
    }
    if (body.body == nullptr) {
        body.compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(component.Mass(), nullptr, body.compound.get());
        body.body = std::make_unique<btRigidBody>(info);
        body.body->setUserPointer(&body.proxy);
    }
    body.body->setLinearVelocity(btVector3(0, 0, 0));
    body.body->setAngularVelocity(btVector3(0, 0, 0));
    body.body->clearForces();
    body.pendingForce = body.pendingTorque = body.pendingAcceleration = body.pendingAngularAcceleration =
        Vec3(0.0f);
    body.inWorld = true;
    body.depth = ReadWorld(component.GetTransform()).depth;
    const auto at = std::upper_bound(_bodies.begin(), _bodies.end(), body.depth,
                                     [](int depth, const BodyState* other) { return depth < other->depth; });
    _bodies.insert(at, &body);
    Adopt(body);
    SortByJoinOrder(body.colliders);
    if (CollidersArriving(body)) {
        _awaiting.push_back(&body);
    } else {
        _assembly.Insert(body);
    }
}

void PhysicsMembership::BuildAwaitingBodies() {
    for (BodyState* body : _awaiting) {
        if (body->inWorld && !_assembly.Built(*body)) {
            _assembly.Insert(*body);
        }
    }
    _awaiting.clear();
}

// A collider below the body belongs to it when no live body sits between them. So the walk stops
// at every object below that holds a live body (what lies below it belongs to that body or to one
// deeper), and when another live body comes first on the body's own object, nothing below changes
// hands at all.
void PhysicsMembership::Adopt(BodyState& body) {
    _adopted.clear();
    const Transform& root = body.owner.GetTransform();
    if (LiveBodyOn(root.Object(), nullptr) != &body) {
        return;
    }
    _pending.assign(1, &root);
    while (!_pending.empty()) {
        const Transform* current = _pending.back();
        _pending.pop_back();
        if (!AdoptFrom(current->Object(), body, current == &root)) {
            continue;
        }
        for (const Transform* child : current->Children()) {
            _pending.push_back(child);
        }
    }
    SortByJoinOrder(_adopted);
    for (ColliderState* collider : _adopted) {
        if (collider->attachedBody != nullptr) {
            Detach(*collider);
        } else {
            RemoveStatic(*collider);
        }
        collider->attachedBody = &body;
        body.colliders.push_back(collider);
    }
}

void PhysicsMembership::Leave(RigidBody& component) {
    BodyState& body = StateOf(component);
    if (!body.inWorld) {
        return;
    }
    _assembly.Withdraw(body);
    body.inWorld = false;
    std::erase(_awaiting, &body);
    _bodies.erase(std::find(_bodies.begin(), _bodies.end(), &body));
    ++_leaves;
    // Copied out rather than moved, so that the body keeps its list's room for its next join.
    _leaving.assign(body.colliders.begin(), body.colliders.end());
    body.colliders.clear();
    body.solid.clear();
    for (ColliderState* collider : _leaving) {
        collider->attachedBody = nullptr;
        if (!collider->owner.Object().ActiveInHierarchy()) {
            // Its object is being switched off with the body's: it leaves too, instead of being
            // filed elsewhere (as static, for a pooled bullet) just before its own leave.
            collider->id = 0;
        } else if (BodyState* other = NearestBody(collider->owner, &body)) {
            Attach(*collider, *other);
        } else {
            AddStatic(*collider);
        }
    }
}

void PhysicsMembership::Release(RigidBody& component) {
    Leave(component);
    _members.erase(static_cast<const Component*>(&component));
}

void PhysicsMembership::RebuildSimulation() {
    _assembly.MoveIntoFreshWorld(_bodies, _statics);
}

void PhysicsMembership::Changed(RigidBody& component) {
    BodyState& body = StateOf(component);
    body.pendingForce = body.pendingTorque = body.pendingAcceleration = body.pendingAngularAcceleration =
        Vec3(0.0f);
    _assembly.Rebuild(body);
}

}  // namespace platform::physics
