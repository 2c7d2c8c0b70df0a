#pragma once

#include <cstdint>

namespace platform {

// A set of the 32 object layers. Authored as a list of layer numbers or as the raw bit mask.
struct LayerMask {
    std::uint32_t bits = 0xFFFFFFFFu;

    static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask None() { return {0u}; }
    static constexpr LayerMask Only(int layer) { return {1u << layer}; }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits & (1u << layer)) != 0; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace platform
