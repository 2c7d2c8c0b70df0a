#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The enumerations of a waypoint's segment. Authored by name; the names are listed in value order.
namespace game {

// What the hero runs on along a segment.
enum class InteractableSurface : std::int32_t { Floor = 0, WallRight = 1, WallLeft = 2 };

// The shape of the path from a waypoint to the next.
enum class TrajectoryType : std::int32_t { Direct = 0, BezierCurve = 1, JumpCurve = 2 };

// Where the hero looks along a segment by default.
enum class BaseLookOption : std::int32_t { None = 0, Forward = 1, NextPoint = 2 };

// Where the hero looks inside a segment's look window.
enum class ExtraLookOption : std::int32_t { None = 0, NextOfNextPoint = 1, SpecialPoint = 2 };

inline std::span<const std::string_view> EnumValueNames(InteractableSurface) {
    static constexpr std::array<std::string_view, 3> Names{"Floor", "WallRight", "WallLeft"};
    return Names;
}

inline std::span<const std::string_view> EnumValueNames(TrajectoryType) {
    static constexpr std::array<std::string_view, 3> Names{"Direct", "BezierCurve", "JumpCurve"};
    return Names;
}

inline std::span<const std::string_view> EnumValueNames(BaseLookOption) {
    static constexpr std::array<std::string_view, 3> Names{"None", "Forward", "NextPoint"};
    return Names;
}

inline std::span<const std::string_view> EnumValueNames(ExtraLookOption) {
    static constexpr std::array<std::string_view, 3> Names{"None", "NextOfNextPoint", "SpecialPoint"};
    return Names;
}

}  // namespace game
