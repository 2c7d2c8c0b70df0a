#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The shared seedable generator: xoshiro128** seeded through splitmix64. Every mapping from raw bits
// to a range is done here with integer arithmetic, plain IEEE float operations and square roots, so
// one seed gives the same numbers with every compiler and standard library.
namespace platform {

class Random {
public:
    // A fixed default seed, so headless runs repeat exactly without seeding.
    Random();

    // Replaces the whole state; the same seed always restarts the same sequence.
    void Seed(std::int32_t seed);

    // Uniform in [minInclusive, maxExclusive), without modulo bias; min >= max returns min.
    std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);
    // Uniform over 2^24 steps from min to max, both ends included; min > max swaps the ends.
    float Range(float minInclusive, float maxInclusive);
    // Range(0, 1): both 0 and 1 can come up.
    float Value();

    // A uniformly distributed unit rotation.
    glm::quat Rotation();

private:
    std::uint32_t Next();

    std::array<std::uint32_t, 4> _state{};
};

}  // namespace platform
