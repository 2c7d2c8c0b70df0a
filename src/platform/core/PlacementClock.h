#pragma once

#include <cstdint>

namespace platform {

// Counts the changes to where an engine's objects are: a transform's local values or parent, and an
// object's layer. A cache of world data derived from them (the physics layer's body poses) keeps
// the count it last saw, and learns in one comparison that nothing has moved since.
class PlacementClock {
public:
    void Advance() { ++_changes; }
    std::uint64_t Changes() const { return _changes; }

private:
    std::uint64_t _changes = 0;
};

}  // namespace platform
