#pragma once

#include "platform/physics/ContactTracker.h"

namespace platform::physics {

class SimulationWorld;

// Hands the contacts and trigger entries that began in a step to the behaviours of both sides: for
// each pair, in order of the colliders' join order, to the live behaviours of each side's object and
// of its body's object when that differs, first side first. Callbacks may change the world: a pair
// whose collider left the world in the callbacks of an earlier pair of the step is no longer
// delivered; the second side of a pair is told whatever the first side's callbacks did, as long as
// its behaviours are live.
class ContactDispatcher {
public:
    // Forgets every pair in touch (a new Bullet world).
    void Reset() { _tracker.Reset(); }
    // The contacts and trigger entries that began in the step just taken, to hand to `Dispatch`.
    const std::vector<ContactEvent>& Gather(SimulationWorld& simulation, float step) {
        return _tracker.Update(simulation, step);
    }
    void Dispatch(const std::vector<ContactEvent>& began);

private:
    static void Deliver(const ContactEvent& event, bool firstSide);

    ContactTracker _tracker;
};

}  // namespace platform::physics
