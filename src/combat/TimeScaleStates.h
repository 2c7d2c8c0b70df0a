#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace game {

// The kinds of change the combat phase makes to the global time scale and the fixed physics step.
// Authored and printed by name; the names are listed in value order.
enum class TimeScaleStates : std::int32_t {
    SlowingInstantly = 0,  // slow motion at once
    RevertGradually = 1,   // back to normal speed over 1 s of real time
    StopGradually = 2,     // the near-freeze after a defeat: 0.2 at once, then 0.1 over 2.5 s real
};

inline std::span<const std::string_view> EnumValueNames(TimeScaleStates) {
    static constexpr std::array<std::string_view, 3> Names{"SlowingInstantly", "RevertGradually",
                                                           "StopGradually"};
    return Names;
}

}  // namespace game
