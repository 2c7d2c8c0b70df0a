/*
 * Checks a seeded random generator in two ways: that its sequences can be repeated, and that its
 * values keep to their ranges and spread evenly. For the first, a helper takes a mixed series of
 * draws from two generators and compares the results exactly. For the second, the tests draw
 * thousands of values or more and check bounds, counts and averages against tolerances. Seeds are
 * fixed or left at their default, so a given implementation gives the same outcome on every run.
 */
#include "platform/io/Random.h"
#include "support/CaseName.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// A mix of every kind of draw, so that a sequence compares all mappings at once.
struct Draws {
    std::vector<std::int32_t> ints;
    std::vector<float> floats;
    std::vector<glm::quat> rotations;

    // Floats are compared exactly and without tolerance, because equal generators must produce
    // identical values. A NaN would make two series unequal.
    bool operator==(const Draws&) const = default;
};

Draws Draw(Random& random, int count) {
    Draws draws;
    for (int i = 0; i < count; ++i) {
        // The kinds of draw alternate, so a kind that used up a different amount of the
        // generator's state would shift everything after it and show in the comparison.
        draws.ints.push_back(random.Range(-1000, 1000));
        draws.ints.push_back(random.Range(IntMin, IntMax));
        draws.floats.push_back(random.Value());
        draws.floats.push_back(random.Range(-3.5f, 12.0f));
        draws.rotations.push_back(random.Rotation());
    }
    return draws;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    for (std::int32_t seed : {0, 1, -1, 42, IntMin, IntMax}) {
        Random a;
        Random b;
        a.Seed(seed);
        b.Seed(seed);
        EXPECT_EQ(Draw(a, 200), Draw(b, 200)) << seed;
    }
}

TEST(Random, SeedRestartsTheSequenceWhateverCameBefore) {
    Random fresh;
    fresh.Seed(7);
    Random used;
    // The result is dropped on purpose. The call just moves the generator away from its starting
    // state before it is seeded again.
    Draw(used, 37);
    used.Seed(7);

    EXPECT_EQ(Draw(used, 100), Draw(fresh, 100));
}

TEST(Random, DefaultConstructedGeneratorsAgree) {
    Random a;
    Random b;
    EXPECT_EQ(Draw(a, 100), Draw(b, 100));
}

TEST(Random, DifferentSeedsGiveDifferentSequences) {
    Random a;
    Random b;
    a.Seed(1);
    b.Seed(2);
    EXPECT_NE(Draw(a, 20), Draw(b, 20));
}

struct IntRangeCase {
    const char* name;
    std::int32_t min;
    std::int32_t max;
};

void PrintTo(const IntRangeCase& range, std::ostream* out) {
    *out << "[" << range.min << ", " << range.max << ")";
}

class RandomIntRange : public ::testing::TestWithParam<IntRangeCase> {};

// Integer ranges exclude the upper end: [-3, 4) gives -3 to 3, which is seven values. In the
// widest case, [0, 100), a value is expected about 200 times in 20000 draws, so one that is not
// seen points to a wrong mapping.
TEST_P(RandomIntRange, StaysBelowTheUpperEndAndHitsEveryValue) {
    const std::int32_t min = GetParam().min;
    const std::int32_t max = GetParam().max;
    Random random;
    random.Seed(11);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t value = random.Range(min, max);
        ASSERT_GE(value, min);
        ASSERT_LT(value, max);
        seen.insert(value);
    }
    EXPECT_EQ(static_cast<std::int64_t>(seen.size()), static_cast<std::int64_t>(max) - min);
}

INSTANTIATE_TEST_SUITE_P(Random, RandomIntRange,
                         ::testing::Values(IntRangeCase{"OneValue", 0, 1}, IntRangeCase{"TwoValues", 0, 2},
                                           IntRangeCase{"AcrossZero", -3, 4},
                                           IntRangeCase{"Negative", -10, -5}, IntRangeCase{"Hundred", 0, 100},
                                           IntRangeCase{"AtTheTop", IntMax - 3, IntMax},
                                           IntRangeCase{"AtTheBottom", IntMin, IntMin + 3}),
                         testing_support::CaseName());

TEST(Random, WideIntRangeStaysInsideAndIsNotSkewed) {
    // A span of 3·2^30: reducing 32 random bits modulo the span would give the lowest third twice
    // the share of the other two.
    const std::int64_t third = std::int64_t{1} << 30;
    const std::int32_t min = IntMin;
    // The sum is formed in 64 bits and then fits: -2147483648 + 3221225472 = 1073741824.
    const auto max = static_cast<std::int32_t>(min + 3 * third);
    Random random;
    random.Seed(5);
    int counts[3] = {0, 0, 0};
    const int draws = 90000;
    for (int i = 0; i < draws; ++i) {
        const std::int32_t value = random.Range(min, max);
        ASSERT_LT(value, max);
        // The distance from min can reach 3221225471, too large for 32 bits, so it is computed in
        // 64. Dividing by 2^30 then gives the third: 0, 1 or 2.
        ++counts[(value - std::int64_t{min}) / third];
    }
    for (int count : counts) {
        // An even spread gives 30000 per third, with 900 allowed either way. The skew described
        // above would give about 45000, 22500 and 22500.
        EXPECT_NEAR(count, draws / 3, draws / 100);
    }
}

TEST(Random, FullIntRangeReachesBothHalves) {
    Random random;
    int negative = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t value = random.Range(IntMin, IntMax);
        ASSERT_LT(value, IntMax);
        negative += value < 0 ? 1 : 0;
    }
    // About 500 negatives are expected with a standard deviation near 16, so the limits lie some
    // six deviations away.
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 600);
}

TEST(Random, EmptyOrReversedRangesReturnTheirLowerBoundAndDrawFromTheSwappedFloatRange) {
    Random random;
    for (const auto& [min, max] :
         {std::pair{3, 3}, std::pair{5, 2}, std::pair{IntMax, IntMin}, std::pair{0, 0}}) {
        // A reversed integer range is treated as empty and not swapped: Range(5, 2) returns 5.
        EXPECT_EQ(random.Range(min, max), min);
    }
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);

    Random reversed;
    Random ordered;
    for (int i = 0; i < 1000; ++i) {
        // Two default generators run in step, so equal results show that the swapped ends use the
        // same draw in the same way, unlike reversed integer ranges.
        EXPECT_EQ(reversed.Range(4.0f, -1.0f), ordered.Range(-1.0f, 4.0f));
    }
}

struct FloatRangeCase {
    const char* name;
    float min;
    float max;
};

void PrintTo(const FloatRangeCase& range, std::ostream* out) {
    *out << "[" << range.min << ", " << range.max << "]";
}

class RandomFloatRange : public ::testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRange, StaysInsideAndReachesBothEnds) {
    const float min = GetParam().min;
    const float max = GetParam().max;
    Random random;
    random.Seed(3);
    bool sawMin = false;
    bool sawMax = false;
    // Violations are counted and checked once at the end, since the loop may run for many millions
    // of draws. It stops as soon as both ends have been hit exactly.
    std::int64_t outside = 0;
    // With 2^24 steps each end has a chance of 2^-24 a draw; both turn up within ~2^25 draws.
    for (std::int64_t i = 0; i < (std::int64_t{1} << 28) && !(sawMin && sawMax); ++i) {
        const float value = random.Range(min, max);
        outside += value < min || value > max ? 1 : 0;
        sawMin = sawMin || value == min;
        sawMax = sawMax || value == max;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
}

// In "Vast" the ends differ hugely in size. The plain formula min + (max - min) * t gives 0 at t =
// 1, because 3e-5 is lost beside 1e30, so reaching the upper end exactly takes more than that
// formula.
INSTANTIATE_TEST_SUITE_P(Random, RandomFloatRange,
                         ::testing::Values(FloatRangeCase{"Unit", 0.0f, 1.0f},
                                           FloatRangeCase{"Inner", 0.1f, 0.7f},
                                           FloatRangeCase{"Vast", -1e30f, 3e-5f}),
                         testing_support::CaseName());

TEST(Random, ValueCoversZeroToOneEvenly) {
    Random random;
    int counts[10] = {};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        // A value of exactly 1.0 is allowed and would give index 10, so it is counted in the last
        // bucket.
        ++counts[std::min(9, static_cast<int>(value * 10.0f))];
    }
    for (int count : counts) {
        EXPECT_NEAR(count, draws / 10, draws / 100);
    }
}

TEST(Random, RotationsAreUnitLengthAndUniform) {
    Random random;
    const int draws = 40000;
    // The sums are kept in double, so that adding 40000 float terms does not build up rounding
    // errors near the tolerances.
    glm::dvec4 squares(0.0);
    glm::dvec3 forwardSum(0.0);
    for (int i = 0; i < draws; ++i) {
        const glm::quat rotation = random.Rotation();
        ASSERT_NEAR(glm::length(rotation), 1.0f, 1e-6f);
        squares += glm::dvec4(rotation.x * rotation.x, rotation.y * rotation.y, rotation.z * rotation.z,
                              rotation.w * rotation.w);
        forwardSum += glm::dvec3(rotation * glm::vec3(0.0f, 0.0f, 1.0f));
    }
    // Uniform over the unit 3-sphere: each component's square averages 1/4, and the rotated forward
    // axis is uniform over the sphere, so it averages out to the origin.
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_NEAR(squares[axis] / draws, 0.25, 0.01) << axis;
    }
    // For independent uniform directions the average has a typical length of 1/sqrt(40000) =
    // 0.005, so the limit leaves a factor of four.
    EXPECT_LT(glm::length(forwardSum / static_cast<double>(draws)), 0.02);
}

}  // namespace
}  // namespace platform
