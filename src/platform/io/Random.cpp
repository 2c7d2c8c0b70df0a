#include "platform/io/Random.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Products and sums are kept in separate statements wherever a compiler could otherwise fuse them
// into one multiply-add, which rounds differently from the two operations.
namespace platform {

namespace {

constexpr std::int32_t DefaultSeed = 0;

// Value() divides 24 random bits by their largest value: both are exact floats, so the quotient is
// exactly 0 and exactly 1 at the two ends.
constexpr std::uint32_t FloatSteps = (1u << 24) - 1;

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

struct DiscPoint {
    float x;
    float y;
    float squaredLength;
};

// Uniform in the unit disc less its rim and centre, by rejection (about 79% of tries are kept).
DiscPoint InsideUnitDisc(Random& random) {
    for (;;) {
        const float x = random.Range(-1.0f, 1.0f);
        const float y = random.Range(-1.0f, 1.0f);
        const float xx = x * x;
        const float yy = y * y;
        const float squaredLength = xx + yy;
        if (squaredLength > 0.0f && squaredLength < 1.0f) {
            return {x, y, squaredLength};
        }
    }
}

}  // namespace

Random::Random() {
    Seed(DefaultSeed);
}

void Random::Seed(std::int32_t seed) {
    // splitmix64 outputs are a bijection of its counter, so two in a row are never both zero and the
    // xoshiro state is never the all-zero state it could not leave.
    std::uint64_t mixer = static_cast<std::uint32_t>(seed);
    for (std::size_t i = 0; i < _state.size(); i += 2) {
        const std::uint64_t bits = SplitMix64(mixer);
        _state[i] = static_cast<std::uint32_t>(bits);
        _state[i + 1] = static_cast<std::uint32_t>(bits >> 32);
    }
}

std::uint32_t Random::Next() {
    const std::uint32_t result = RotateLeft(_state[1] * 5, 7) * 9;
    const std::uint32_t t = _state[1] << 9;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = RotateLeft(_state[3], 11);
    return result;
}

std::int32_t Random::Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (minInclusive >= maxExclusive) {
        return minInclusive;
    }
    // Lemire's multiply-and-reject: the high half of bits × span is uniform in [0, span) once the
    // low halves that would over-represent some results are rejected.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t product = static_cast<std::uint64_t>(Next()) * span;
    if (static_cast<std::uint32_t>(product) < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (static_cast<std::uint32_t>(product) < threshold) {
            product = static_cast<std::uint64_t>(Next()) * span;
        }
    }
    return static_cast<std::int32_t>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (minInclusive > maxInclusive) {
        std::swap(minInclusive, maxInclusive);
    }
    const float t = Value();
    // At t = 0 and t = 1 one product is exactly zero and the other an exact end, so both ends come
    // out exactly; the clamp keeps rounding in between from stepping outside the range.
    const float fromMin = minInclusive * (1.0f - t);
    const float fromMax = maxInclusive * t;
    return std::clamp(fromMin + fromMax, minInclusive, maxInclusive);
}

float Random::Value() {
    return static_cast<float>(Next() >> 8) / static_cast<float>(FloatSteps);
}

glm::quat Random::Rotation() {
    // Marsaglia's method: two points uniform in the unit disc make a point uniform on the unit
    // 3-sphere, i.e. a uniform rotation. It needs only a square root, which rounds the same
    // everywhere, where trigonometric formulas would differ between maths libraries. The result is
    // unit length to within float rounding by construction.
    const DiscPoint a = InsideUnitDisc(*this);
    const DiscPoint b = InsideUnitDisc(*this);
    const float scale = std::sqrt((1.0f - a.squaredLength) / b.squaredLength);
    glm::quat rotation;
    rotation.x = a.x;
    rotation.y = a.y;
    rotation.z = b.x * scale;
    rotation.w = b.y * scale;
    return rotation;
}

}  // namespace platform
