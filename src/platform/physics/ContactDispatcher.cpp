/*
 * Turns each begun contact or trigger entry into calls on the behaviours of both sides. Dispatch
 * walks the events in the order given and runs Deliver twice for each pair whose join ids still
 * match. Deliver builds that side's own view of the contact, picks the objects to tell, then calls
 * their live behaviours one by one.
 */
#include "platform/physics/ContactDispatcher.h"

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/RigidBody.h"

namespace platform::physics {

void ContactDispatcher::Dispatch(const std::vector<ContactEvent>& began) {
    for (const ContactEvent& event : began) {
        // Checked once for the pair: what the first side does cannot hide the contact from the
        // second, which is told while its behaviours are live.
        if (event.first->id == event.firstId && event.second->id == event.secondId) {
            Deliver(event, true);
            Deliver(event, false);
        }
    }
}

void ContactDispatcher::Deliver(const ContactEvent& event, bool firstSide) {
    Collider& self = firstSide ? event.first->owner : event.second->owner;
    Collider& other = firstSide ? event.second->owner : event.first->owner;
    Collision collision;
    // A trigger event leaves `collision` empty, since its receivers are handed the other collider
    // alone.
    if (!event.trigger) {
        collision.collider = &other;
        collision.rigidBody = other.AttachedRigidBody();
        collision.relativeVelocity = firstSide ? event.secondVelocity - event.firstVelocity
                                               : event.firstVelocity - event.secondVelocity;
        collision.contactCount = event.pointCount;
        for (std::size_t k = 0; k < event.pointCount; ++k) {
            ContactPoint point = event.points[k];
            // The event stores its points as the first side sees them: a normal of (0, 1, 0)
            // reaches the second side as (0, -1, 0).
            if (!firstSide) {
                point.normal = -point.normal;
                std::swap(point.thisCollider, point.otherCollider);
            }
            collision.contacts[k] = point;
        }
    }
    SceneObject* receivers[2] = {&self.Object(), nullptr};
    // When the collider sits on the body's own object, that object must not be listed again, or
    // its behaviours would be called twice.
    if (const RigidBody* body = self.AttachedRigidBody();
        body != nullptr && &body->Object() != &self.Object()) {
        receivers[1] = &body->Object();
    }
    for (SceneObject* receiver : receivers) {
        if (receiver == nullptr) {
            continue;
        }
        const auto& components = receiver->Components();
        // The size is read again on each turn and elements are reached by index, so a callback may
        // add components while the loop runs.
        for (std::size_t i = 0; i < components.size(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
            if (behaviour == nullptr || !behaviour->IsLive()) {
                continue;
            }
            if (event.trigger) {
                behaviour->OnTriggerEnter(other);
            } else {
                behaviour->OnContactBegin(collision);
            }
        }
    }
}

}  // namespace platform::physics
