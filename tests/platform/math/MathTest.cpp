#include "platform/math/Math.h"

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/Random.h"

namespace platform {
namespace {

constexpr float Tolerance = 1e-5f;
const Vec3 X{1.0f, 0.0f, 0.0f};
const Vec3 Y{0.0f, 1.0f, 0.0f};
const Vec3 Z{0.0f, 0.0f, 1.0f};

// Readable failures for the tables below.
std::string Text(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = Tolerance) {
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Text(actual) << " is not " << Text(expected);
}

bool IsFinite(const Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Two rotations are the same when they move every axis alike (q and -q included).
::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected, float tolerance = 1e-4f) {
    for (const Vec3 axis : {X, Y, Z}) {
        if (glm::length(actual * axis - expected * axis) > tolerance) {
            return ::testing::AssertionFailure() << "maps " << Text(axis) << " to " << Text(actual * axis)
                                                 << ", expected " << Text(expected * axis);
        }
    }
    return ::testing::AssertionSuccess();
}

struct AxisTurnCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(MathEuler, QuarterTurnsFollowTheWorldAxes) {
    const std::vector<AxisTurnCase> cases = {
        // Positive pitch looks down.
        {{90, 0, 0}, Z, -Y},
        {{90, 0, 0}, Y, Z},
        // Positive yaw turns forward toward +x.
        {{0, 90, 0}, Z, X},
        {{0, 90, 0}, X, -Z},
        // Positive roll tilts up toward -x.
        {{0, 0, 90}, Y, -X},
        {{0, 0, 90}, X, Y},
        {{0, -90, 0}, Z, -X},
        {{0, 180, 0}, Z, -Z},
    };
    for (const AxisTurnCase& c : cases) {
        EXPECT_TRUE(Near(math::FromEuler(c.euler) * c.input, c.expected))
            << "euler " << Text(c.euler) << " on " << Text(c.input);
    }
}

TEST(MathEuler, TurnsAboutZThenXThenY) {
    // Worked by hand, applying z first, then x, then y; another order sends these elsewhere.
    const std::vector<AxisTurnCase> cases = {
        {{90, 90, 0}, Z, -Y},  // x: +z -> -y; y leaves -y alone (x then y would give +x)
        {{90, 90, 0}, Y, X},   // x: +y -> +z; y: +z -> +x
        {{0, 90, 90}, Y, Z},   // z: +y -> -x; y: -x -> +z
        {{90, 0, 90}, X, Z},   // z: +x -> +y; x: +y -> +z
    };
    for (const AxisTurnCase& c : cases) {
        EXPECT_TRUE(Near(math::FromEuler(c.euler) * c.input, c.expected))
            << "euler " << Text(c.euler) << " on " << Text(c.input);
    }
    for (const Vec3 euler : {Vec3(30, 45, 60), Vec3(-20, 200, 10), Vec3(80, -120, 250)}) {
        const Quat composed = math::AngleAxis(euler.y, math::Up) * math::AngleAxis(euler.x, math::Right) *
                              math::AngleAxis(euler.z, math::Forward);
        EXPECT_TRUE(SameRotation(math::FromEuler(euler), composed)) << Text(euler);
    }
}

struct EulerReadBackCase {
    Vec3 authored;
    Vec3 readBack;
};

TEST(MathEuler, ReadsBackInZeroTo360) {
    const std::vector<EulerReadBackCase> cases = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, 400, 725}, {10, 40, 5}},
        {{0, 540, 0}, {0, 180, 0}},
        {{360, -360, 720}, {0, 0, 0}},
        {{-45, 0, 0}, {315, 0, 0}},
        // A pitch past straight down reads back as the same rotation facing the other way.
        {{100, 0, 0}, {80, 180, 180}},
        // Straight down or up, only yaw - roll (down) or yaw + roll (up) is defined; it goes to yaw.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const EulerReadBackCase& c : cases) {
        const Vec3 readBack = math::ToEuler(math::FromEuler(c.authored));
        EXPECT_TRUE(Near(readBack, c.readBack, 2e-3f)) << "authored " << Text(c.authored);
        EXPECT_TRUE(SameRotation(math::FromEuler(readBack), math::FromEuler(c.authored))) << Text(c.authored);
    }
}

TEST(MathEuler, AnyRotationSurvivesTheRoundTrip) {
    Random random;
    random.Seed(11);
    for (int i = 0; i < 500; ++i) {
        const Quat q = random.Rotation();
        const Vec3 euler = math::ToEuler(q);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(euler[axis], 0.0f);
            EXPECT_LT(euler[axis], 360.0f);
        }
        EXPECT_TRUE(SameRotation(math::FromEuler(euler), q, 1e-3f)) << Text(euler);
    }
    // Tiny negative angles must not read back as 360.
    const Vec3 nearZero = math::ToEuler(math::FromEuler({-1e-6f, -1e-6f, -1e-6f}));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LT(nearZero[axis], 360.0f);
    }
}

// The identity's pitch comes out of asin(-0) as -0, which prints as "-0.0" in traces and
// inspections though [0, 360) holds no negative number.
TEST(MathEuler, ReadsBackNoNegativeZero) {
    for (const Quat& rotation : {math::Identity(), math::FromEuler({0, 90, 0}), math::FromEuler({0, 0, 45})}) {
        const Vec3 euler = math::ToEuler(rotation);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FALSE(std::signbit(euler[axis])) << Text(euler) << " axis " << axis;
        }
    }
}

TEST(MathLookRotation, MapsForwardOntoTheDirectionAndKeepsUpLevel) {
    struct Case {
        Vec3 direction;
        Vec3 up;
        Vec3 expectedUp;     // where +y goes
        Vec3 expectedRight;  // where +x goes
    };
    const float h = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {Z, Y, Y, X},
        {X, Y, Y, -Z},
        {{3, 0, 0}, Y, Y, -Z},
        {{1, 1, 0}, Y, {-h, h, 0}, -Z},
        // An up that is not perpendicular is projected onto the plane across the direction.
        {Z, {0, 1, 1}, Y, X},
        // Rolled: up along +x.
        {Z, X, X, -Y},
    };
    for (const Case& c : cases) {
        const Quat q = math::LookRotation(c.direction, c.up);
        EXPECT_TRUE(Near(q * Z, glm::normalize(c.direction))) << Text(c.direction);
        EXPECT_TRUE(Near(q * Y, c.expectedUp)) << Text(c.direction) << " up " << Text(c.up);
        EXPECT_TRUE(Near(q * X, c.expectedRight)) << Text(c.direction) << " up " << Text(c.up);
    }
}

TEST(MathLookRotation, StraightUpOrDownGivesAStableRotationWithoutNaN) {
    for (const Vec3 direction : {Y, -Y, Vec3(0, 5, 0), Vec3(0, -0.01f, 0)}) {
        const Quat q = math::LookRotation(direction);
        ASSERT_TRUE(IsFinite(q)) << Text(direction);
        EXPECT_NEAR(glm::length(q), 1.0f, Tolerance);
        EXPECT_TRUE(Near(q * Z, glm::normalize(direction))) << Text(direction);
        EXPECT_TRUE(SameRotation(math::LookRotation(direction), q)) << "the fallback is the same every time";
    }
    // A direction along a rolled up is parallel too.
    const Quat rolled = math::LookRotation(X, X);
    ASSERT_TRUE(IsFinite(rolled));
    EXPECT_TRUE(Near(rolled * Z, X));
}

TEST(MathLookRotation, ZeroDirectionIsTheIdentity) {
    EXPECT_TRUE(SameRotation(math::LookRotation(Vec3(0.0f)), math::Identity()));
}

TEST(MathFromToRotation, TurnsOneDirectionOntoAnother) {
    for (const auto& [from, to] : std::vector<std::pair<Vec3, Vec3>>{
             {Z, X}, {X, {0, 2, 0}}, {Z, -Z}, {{1, 1, 0}, {-1, -1, 0}}, {Y, Y}}) {
        const Quat q = math::FromToRotation(from, to);
        ASSERT_TRUE(IsFinite(q)) << Text(from) << " to " << Text(to);
        EXPECT_TRUE(Near(q * glm::normalize(from), glm::normalize(to))) << Text(from) << " to " << Text(to);
    }
}

TEST(MathAngle, RotationsFollowTwiceTheArcCosineOfTheDot) {
    struct Case {
        Quat a;
        Quat b;
        float degrees;
    };
    const Quat quarter = math::AngleAxis(90, Y);
    const std::vector<Case> cases = {
        {math::Identity(), quarter, 90},
        {math::Identity(), math::AngleAxis(270, Y), 90},  // the shorter way round
        {math::Identity(), math::AngleAxis(180, X), 180},
        {quarter, -quarter, 0},  // a negated quaternion is the same rotation
        {math::AngleAxis(30, Z), math::AngleAxis(-15, Z), 45},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(math::Angle(c.a, c.b), c.degrees, 1e-3f);
    }
}

TEST(MathAngle, ReadsExactlyZeroOnceTheDotPassesTheThreshold) {
    // |dot| just above 0.999999: the same rotation, exactly.
    const float above = 0.9999995f;
    const Quat slightlyTurned(above, 0.0f, std::sqrt(1.0f - above * above), 0.0f);
    EXPECT_EQ(math::Angle(math::Identity(), slightlyTurned), 0.0f);
    EXPECT_EQ(math::Angle(math::Identity(), -slightlyTurned), 0.0f);

    // Just below: 2·acos(0.9999985) = 0.19849 degrees.
    const float below = 0.9999985f;
    const Quat turned(below, 0.0f, std::sqrt(1.0f - below * below), 0.0f);
    EXPECT_GT(math::Angle(math::Identity(), turned), 0.0f);
    EXPECT_NEAR(math::Angle(math::Identity(), turned), 0.19849f, 5e-3f);
}

TEST(MathAngle, BetweenDirections) {
    struct Case {
        Vec3 from;
        Vec3 to;
        float degrees;
    };
    const std::vector<Case> cases = {
        {X, Z, 90}, {X, -X, 180}, {X, {5, 0, 0}, 0}, {X, {1, 1, 0}, 45}, {{0, 0, 0}, X, 0}, {X, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(math::Angle(c.from, c.to), c.degrees, 1e-3f) << Text(c.from) << " to " << Text(c.to);
    }
}

TEST(MathSignedAngle, IsPositiveForTheTurnThatAngleAxisMakesPositive) {
    struct Case {
        Vec3 from;
        Vec3 to;
        Vec3 axis;
        float degrees;
    };
    const std::vector<Case> cases = {
        {Z, X, Y, 90}, {X, Z, Y, -90}, {Z, X, -Y, -90}, {Y, -X, Z, 90}, {Z, -Y, X, 90}, {Z, {1, 0, 1}, Y, 45},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(math::SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f)
            << Text(c.from) << " to " << Text(c.to);
    }
    // Whatever the turn, reading it back gives it in -180..180.
    for (const auto& [turn, expected] :
         std::vector<std::pair<float, float>>{{30, 30}, {-120, -120}, {200, -160}}) {
        EXPECT_NEAR(math::SignedAngle(Z, math::AngleAxis(turn, Y) * Z, Y), expected, 1e-3f) << turn;
    }
}

TEST(MathLerp, ClampsTheParameter) {
    struct Case {
        float t;
        float expected;
    };
    for (const Case& c : std::vector<Case>{{-0.5f, 2}, {0, 2}, {0.25f, 2.5f}, {1, 4}, {1.5f, 4}}) {
        EXPECT_FLOAT_EQ(math::Lerp(2.0f, 4.0f, c.t), c.expected) << c.t;
        EXPECT_TRUE(Near(math::Lerp(Vec3(2, 0, -2), Vec3(4, 2, -6), c.t),
                         Vec3(c.expected, c.expected - 2.0f, -2.0f - 2.0f * (c.expected - 2.0f))))
            << c.t;
    }
}

TEST(MathSlerpVector, TurnsAlongTheGreatArcAndBlendsTheLength) {
    const Vec3 a{1, 0, 0};
    const Vec3 b{0, 0, 2};
    const Vec3 mid = math::Slerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.5f, Tolerance);
    EXPECT_NEAR(math::Angle(mid, a), 45.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(mid, b), 45.0f, 1e-3f);
    EXPECT_NEAR(mid.y, 0.0f, Tolerance);

    const Vec3 quarter = math::Slerp(a, b, 0.25f);
    EXPECT_NEAR(glm::length(quarter), 1.25f, Tolerance);
    EXPECT_NEAR(math::Angle(quarter, a), 22.5f, 1e-3f);

    EXPECT_TRUE(Near(math::Slerp(a, b, 0), a));
    EXPECT_TRUE(Near(math::Slerp(a, b, 1), b));
    EXPECT_TRUE(Near(math::Slerp(a, b, -1), a)) << "t is clamped";
    EXPECT_TRUE(Near(math::Slerp(a, b, 3), b)) << "t is clamped";
    EXPECT_TRUE(Near(math::Slerp(Vec3(0, 2, 0), Vec3(0, 6, 0), 0.5f), Vec3(0, 4, 0)));
}

TEST(MathSlerpVector, OppositeLevelDirectionsTurnAboutUpAndStayLevel) {
    for (const auto& [from, to] : std::vector<std::pair<Vec3, Vec3>>{
             {{1, 0, 0}, {-3, 0, 0}}, {{0, 0, 2}, {0, 0, -2}}, {{1, 0, 1}, {-1, 0, -1}}}) {
        for (const float t : {0.25f, 0.5f, 0.75f}) {
            const Vec3 v = math::Slerp(from, to, t);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            EXPECT_NEAR(glm::length(v), glm::length(from) + (glm::length(to) - glm::length(from)) * t, 1e-4f);
            // acos near -1 loses digits in float: a few hundredths of a degree.
            EXPECT_NEAR(math::Angle(v, from), 180.0f * t, 0.05f) << Text(from) << " t " << t;
            EXPECT_NEAR(v.y, 0.0f, 1e-4f) << "a level direction stays level: " << Text(from) << " t " << t;
        }
    }
    // Straight up to straight down still turns along some great arc.
    const Vec3 v = math::Slerp(Y, -Y, 0.5f);
    EXPECT_NEAR(glm::length(v), 1.0f, 1e-4f);
    EXPECT_NEAR(math::Angle(v, Y), 90.0f, 1e-2f);
}

TEST(MathSlerpRotation, ClampsNormalisesAndTakesTheShorterWay) {
    const Quat a = math::Identity();
    const Quat b = math::AngleAxis(90, Y);
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, 0.5f), math::AngleAxis(45, Y)));
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, 0.25f), math::AngleAxis(22.5f, Y)));
    EXPECT_TRUE(SameRotation(math::Slerp(a, -b, 0.5f), math::AngleAxis(45, Y)))
        << "the negated target is as near";
    const Quat unnormalised(2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::length(math::Slerp(unnormalised, b, 0.3f)), 1.0f, Tolerance);
}

TEST(MathNlerp, BlendsComponentsAlongTheShorterSignAndNormalises) {
    const Quat a = math::Identity();
    const Quat b = math::AngleAxis(90, Y);
    // Worked by hand: 0.75·(1,0,0,0) + 0.25·(cos 45, 0, sin 45, 0) normalised is a turn of
    // 2·atan(0.176777 / 0.926777) = 21.598 degrees (slerp would give 22.5).
    EXPECT_NEAR(math::Angle(a, math::Nlerp(a, b, 0.25f)), 21.598f, 1e-2f);
    EXPECT_TRUE(SameRotation(math::Nlerp(a, b, 0.25f), math::AngleAxis(21.598f, Y)));
    EXPECT_TRUE(SameRotation(math::Nlerp(a, -b, 0.25f), math::AngleAxis(21.598f, Y)));
    EXPECT_TRUE(SameRotation(math::Nlerp(a, b, 0.5f), math::AngleAxis(45, Y)));
    EXPECT_TRUE(SameRotation(math::Nlerp(a, b, -2), a));
    EXPECT_TRUE(SameRotation(math::Nlerp(a, b, 5), b));
    for (const float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        EXPECT_NEAR(glm::length(math::Nlerp(a, -b, t)), 1.0f, Tolerance) << t;
    }
}

TEST(MathMoveTowards, StepsByAtMostTheLimitAndNeverOvershoots) {
    struct Case {
        float current;
        float target;
        float maxDelta;
        float expected;
    };
    const std::vector<Case> cases = {
        {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 10, 20, 10}, {0, 0.5f, 1, 0.5f}, {-1, -4, 1, -2}, {5, 5, 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(math::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target;
    }

    EXPECT_TRUE(Near(math::MoveTowards(Vec3(0), Vec3(3, 4, 0), 1), Vec3(0.6f, 0.8f, 0)));
    EXPECT_EQ(math::MoveTowards(Vec3(1, 2, 3), Vec3(1.5f, 2, 3), 10), Vec3(1.5f, 2, 3));

    // Walking there in steps that do not divide the distance ends exactly on the target.
    Vec3 position{0};
    const Vec3 target{3, 4, 0};
    float previousDistance = glm::length(target);
    for (int i = 0; i < 20; ++i) {
        position = math::MoveTowards(position, target, 0.7f);
        const float distance = glm::length(target - position);
        EXPECT_LE(distance, previousDistance);
        previousDistance = distance;
    }
    EXPECT_EQ(position, target);
}

// A walk timed to take a whole number of steps (a jump's step of 0.1 s run in frames of 1/60 s) ends
// on its target in that number, wherever in the world it lies: the rounding of the coordinates must
// not leave a sliver for one more step.
TEST(MathMoveTowards, AWalkOfStepsThatDivideItsLengthArrivesInThatManySteps) {
    constexpr int Steps = 6;
    const float frame = 1.0f / 60.0f;
    int late = 0;
    for (int k = 0; k < 200; ++k) {
        const Vec3 start = Vec3(2.6f, 0.0f, 28.0f) + static_cast<float>(k) * Vec3(0.37f, 0.11f, 1.3f);
        const Vec3 target = start + Vec3(0.31f, 0.52f - 0.01f * static_cast<float>(k % 90), 1.7f);
        const float maxDelta = glm::length(target - start) / 0.1f * frame;
        Vec3 position = start;
        for (int step = 0; step < Steps; ++step) {
            position = math::MoveTowards(position, target, maxDelta);
        }
        late += position == target ? 0 : 1;
        // Arriving early would shorten the walk by a step.
        EXPECT_NE(math::MoveTowards(start, target, maxDelta * (Steps - 1)), target) << k;
    }
    EXPECT_EQ(late, 0) << "walks that needed a seventh step";
}

TEST(MathRotateTowards, TurnsByAtMostTheLimit) {
    const Quat from = math::Identity();
    const Quat to = math::AngleAxis(90, Y);
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, to, 30), math::AngleAxis(30, Y)));
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, -to, 30), math::AngleAxis(30, Y)));
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, to, 0), from));
    const Quat reached = math::RotateTowards(from, to, 120);
    EXPECT_EQ(reached, to) << "a limit beyond the remaining angle lands on the target exactly";
}

TEST(MathFrames, PointsConvertBetweenAFrameAndTheWorld) {
    const Vec3 position{1, 2, 3};
    const Quat rotation = math::AngleAxis(90, Y);
    const Vec3 scale{2, 1, 0.5f};
    // Scaled (2, 1, 0.5), turned a quarter about y to (0.5, 1, -2), moved by (1, 2, 3).
    EXPECT_TRUE(Near(math::PointToWorld(position, rotation, scale, {1, 1, 1}), {1.5f, 3, 1}));
    EXPECT_TRUE(Near(math::PointToLocal(position, rotation, scale, {1.5f, 3, 1}), {1, 1, 1}));

    const Quat tilted = math::FromEuler({25, -70, 140});
    for (const Vec3 local : {Vec3(0), Vec3(1, -2, 3), Vec3(-4, 0.5f, 7)}) {
        const Vec3 world = math::PointToWorld(position, tilted, scale, local);
        EXPECT_TRUE(Near(math::PointToLocal(position, tilted, scale, world), local, 1e-4f)) << Text(local);
        const Vec3 direction = math::DirectionToWorld(tilted, local);
        EXPECT_TRUE(Near(math::DirectionToLocal(tilted, direction), local, 1e-4f)) << Text(local);
    }
}

TEST(MathHelpers, ZeroInputsGiveNeutralResults) {
    EXPECT_EQ(math::SafeNormalize(Vec3(0)), Vec3(0));
    EXPECT_EQ(math::SafeNormalize(Vec3(1e-30f, 0, 0)), Vec3(0));
    EXPECT_TRUE(Near(math::SafeNormalize(Vec3(0, 0, 5)), Z));
    EXPECT_TRUE(SameRotation(math::AngleAxis(45, Vec3(0)), math::Identity()));
    EXPECT_TRUE(Near(math::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
    EXPECT_TRUE(Near(math::ProjectOnPlane({1, 2, 3}, Vec3(0)), {1, 2, 3}));
}

}  // namespace
}  // namespace platform
