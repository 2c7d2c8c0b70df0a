/*
 * Checks that the first tap on a level starts one camera flight, and that the flight raises two
 * hub events, each once and in a fixed order. A listener notes every event with its frame number,
 * so the tests compare exact timing and not just the fact of a call. The order of setup matters:
 * the rig is built first, then the handler is made and given a frame, then taps are sent to it
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/EventsManager.h"
#include "flow/TapHandler.h"
#include "platform/core/PointerQueue.h"
#include "support/OrbitRig.h"

namespace {

using game::EventsManager;
using game::TapHandler;

// Adding the frame number to each name lets one list comparison check order, count and timing
// together.
struct HubListener : platform::Behaviour {
    std::vector<std::string> heard;
    void FirstTap() { heard.push_back("OnFirstTap@" + std::to_string(GetTime().FrameCount())); }
    void StartGame() { heard.push_back("OnStartGame@" + std::to_string(GetTime().FrameCount())); }
};

class TapHandlerTest : public ::testing::Test {
protected:
    // Declared first because the members below are created in it; it is also destroyed last, after
    // the rig and the connections.
    testing_support::GameTestEngine world;
    EventsManager& hub = world.Create("Hub").AddComponent<EventsManager>();
    HubListener& listener = world.Create("Listener").AddComponent<HubListener>();
    testing_support::OrbitRig rig{world};
    platform::EventConnection heardFirstTap;
    platform::EventConnection heardStartGame;

    void SetUp() override {
        heardFirstTap = hub.OnFirstTap.Subscribe(&listener, &HubListener::FirstTap);
        heardStartGame = hub.OnStartGame.Subscribe(&listener, &HubListener::StartGame);
        rig.raisedCamera.GetTransform().SetLocalPosition({0, 10, -10});
        rig.raisedAxis.GetTransform().SetLocalEulerAngles({0, 90, 0});
    }

    // The frame run here lets the new handler start before it is tapped. Tests that need a flight
    // build the rig beforehand.
    TapHandler& MakeHandler() {
        TapHandler& handler = world.Create("Tap Surface").AddComponent<TapHandler>();
        world.Frames(1);
        return handler;
    }

    static void Tap(TapHandler& handler) {
        handler.OnPointerDown(platform::PointerEventData{{540, 960}, {540, 960}, 0});
    }
};

TEST_F(TapHandlerTest, TheFirstTapFliesTheCameraAndRaisesEachEventOnceAFrameAfterItsThreshold) {
    rig.Build(3, 3);
    TapHandler& handler = MakeHandler();  // frame 2
    Tap(handler);                         // the flight's first step runs now, in frame 2
    world.Frames(200);
    // The begin threshold falls in the flight's 6th step (frame 7), the ending one in its 59th (frame 60).
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"OnFirstTap@8", "OnStartGame@61"}));
    EXPECT_TRUE(handler.GameStarted());
}

TEST_F(TapHandlerTest, LaterTapsStartNoSecondFlight) {
    rig.Build(3, 3);
    TapHandler& handler = MakeHandler();
    Tap(handler);
    // The flight began in frame 2, so the extra taps arrive in frame 12, between the two events at
    // 8 and 61. The unchanged list shows that they neither restart nor repeat the flight.
    world.Frames(10);
    Tap(handler);
    Tap(handler);
    world.Frames(200);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"OnFirstTap@8", "OnStartGame@61"}));
}

TEST_F(TapHandlerTest, AFlightPassingBothThresholdsInOneStepRaisesBothEventsInTheNextFrame) {
    // With 60 in place of 3, the first step, taken within the tap in frame 2, already passes both
    // thresholds. Both events follow in frame 3, the first tap still ahead of the start.
    rig.Build(60, 60);
    TapHandler& handler = MakeHandler();
    Tap(handler);
    world.Frames(5);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"OnFirstTap@3", "OnStartGame@3"}));
}

TEST_F(TapHandlerTest, ALevelWithoutOrbitCameraOrAttackControllerTakesTapsWithoutEffect) {
    // The rig is left unbuilt on purpose. The tap still marks the game as started, but no flight
    // runs and so no event is raised.
    TapHandler& handler = MakeHandler();
    Tap(handler);
    Tap(handler);
    world.Frames(30);
    EXPECT_TRUE(handler.GameStarted());
    EXPECT_TRUE(listener.heard.empty());
}

}  // namespace
