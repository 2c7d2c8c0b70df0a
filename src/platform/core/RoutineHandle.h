#pragma once

#include <cstdint>

namespace platform {

// Names one run of a routine on the scheduler. A handle outlives its run safely: once the run has
// ended, the slot's generation moves on and the handle reads as not running.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: the empty handle

    bool IsEmpty() const { return generation == 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace platform
