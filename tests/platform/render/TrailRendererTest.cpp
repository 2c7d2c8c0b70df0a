#include <gtest/gtest.h>

#include <vector>

#include "platform/render/TrailRenderer.h"
#include "support/TestEngine.h"

namespace {

using platform::TrailRenderer;
using platform::Vec3;
using testing_support::TestEngine;

class TrailRendererTest : public ::testing::Test {
protected:
    TestEngine world;
    platform::SceneObject& bullet = world.Create("Bullet");
    TrailRenderer& trail = bullet.AddComponent<TrailRenderer>();

    // Moves the bullet `step` along x once a frame of 1/8 s (the default trail keeps 1 s and points
    // 0.1 apart).
    void Fly(int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            bullet.GetTransform().Translate({step, 0, 0}, platform::Space::World);
            world.Frames(1, 0.125);
        }
    }
    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (const platform::TrailPoint& point : trail.Points()) {
            xs.push_back(point.position.x);
        }
        return xs;
    }
};

TEST_F(TrailRendererTest, KeepsThePlacesOfTheLastSpanOfScaledTime) {
    Fly(15, 1.0f);
    // The places recorded within the last second, its start included: 1 + 8 of them.
    ASSERT_EQ(trail.Points().size(), 9u);
    EXPECT_FLOAT_EQ(Xs().front(), 7.0f);
    EXPECT_FLOAT_EQ(Xs().back(), 15.0f);

    // At half speed 1.25 s of real time pass in 0.625 s of scaled time: the 10 new places and the
    // 4 last ones from before stay.
    world.engine->GetTime().SetTimeScale(0.5f);
    Fly(10, 1.0f);
    EXPECT_EQ(trail.Points().size(), 14u);
    EXPECT_FLOAT_EQ(Xs().front(), 12.0f);
}

TEST_F(TrailRendererTest, ALongFlightKeepsExactlyTheLastSecondInOrder) {
    // Many times the span: expired points are dropped in batches, never a live one, never twice.
    Fly(100, 1.0f);
    EXPECT_EQ(Xs(), (std::vector<float>{92, 93, 94, 95, 96, 97, 98, 99, 100}));
}

TEST_F(TrailRendererTest, AddsAPointOnlyAfterMovingTheMinimumDistance) {
    Fly(5, 0.04f);
    // 0.04 per frame: a new point every third frame, the first one at once.
    EXPECT_EQ(trail.Points().size(), 2u);
}

TEST_F(TrailRendererTest, ClearForgetsTheOldPlacesAndAStoppedTrailRecordsNothing) {
    Fly(5, 1.0f);
    trail.Clear();
    EXPECT_TRUE(trail.Points().empty());
    trail.SetEnabled(false);
    Fly(3, 1.0f);
    EXPECT_TRUE(trail.Points().empty());
    trail.SetEnabled(true);
    Fly(1, 1.0f);
    EXPECT_EQ(Xs(), (std::vector<float>{9.0f}));
}

}  // namespace
