#pragma once

#include <cstdint>

namespace platform {

// Counts the changes to where an engine's objects are: a transform's local values or parent, and an
// object's layer. It answers, in one comparison, whether anything at all has moved since a count was
// taken; which transforms moved, each transform's world-pose version tells. The physics step skips
// looking at its bodies one by one while the count stands still, so a scene of resting bodies costs
// only its moving ones.
class PlacementClock {
public:
    void Advance() { ++_changes; }
    std::uint64_t Changes() const { return _changes; }
    // Counts the changes of parent, which also advance the clock.
    void Reparented() { ++_reparents; }
    std::uint64_t Reparents() const { return _reparents; }

private:
    std::uint64_t _changes = 0;
    std::uint64_t _reparents = 0;
};

}  // namespace platform
