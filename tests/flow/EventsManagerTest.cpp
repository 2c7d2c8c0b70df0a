#include <gtest/gtest.h>

#include <sstream>

#include "flow/EventsManager.h"
#include "support/GameTestEngine.h"

namespace {

using game::EventsManager;
using testing_support::QuietSettings;
using testing_support::TemporaryFolder;

struct Listener : platform::Behaviour {
    float lastDelay = -1.0f;
    int victories = 0;
    void Victory(float delay) {
        lastDelay = delay;
        ++victories;
    }
};

TEST(EventsManagerTest, RaisesWithoutSubscribersDoNothingAndProvidersAnswerEmpty) {
    testing_support::GameTestEngine world;
    EventsManager& hub = world.Create("Hub").AddComponent<EventsManager>();
    hub.EnableVictory(2.4f);
    hub.EnemyDeathAction();
    EXPECT_EQ(hub.CallBullet(), nullptr);
    EXPECT_EQ(hub.CallKnife(), nullptr);
    EXPECT_EQ(hub.CallHitEffect(), nullptr);
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), 0u);
}

TEST(EventsManagerTest, TheHubRegistersAtCreationAndIsReplacedByTheNextLevelsHub) {
    testing_support::GameTestEngine world;
    EventsManager& first = world.Create("Hub").AddComponent<EventsManager>();
    Listener& oldListener = world.Create("Listener").AddComponent<Listener>();
    first.OnVictory.Subscribe(&oldListener, &Listener::Victory);
    EXPECT_EQ(EventsManager::Instance, &first);

    platform::Scene& next = world.engine->Scenes().LoadEmpty("Next level");
    EXPECT_EQ(EventsManager::Instance, nullptr);
    EventsManager& second = next.CreateObject("Hub").AddComponent<EventsManager>();
    EXPECT_EQ(EventsManager::Instance, &second);
    EXPECT_FALSE(EventsManager::Instance->OnVictory.HasSubscribers());
}

TEST(EventsManagerTest, ARaiseReachesSubscribersWithItsPayloadAndIsTraced) {
    TemporaryFolder home;
    std::ostringstream trace;
    platform::EngineSettings settings = QuietSettings(home);
    settings.traceStream = &trace;
    settings.traceKinds = {"event"};
    auto engine = app::MakeGameEngine(std::move(settings));
    platform::Scene& scene = engine->Scenes().LoadEmpty();
    EventsManager& hub = scene.CreateObject("Hub").AddComponent<EventsManager>();
    Listener& listener = scene.CreateObject("Listener").AddComponent<Listener>();
    hub.OnVictory.Subscribe(&listener, &Listener::Victory);
    hub.OnVictory.Subscribe(&listener, &Listener::Victory);
    hub.EnableVictory(2.4f);
    hub.FirstTap();
    engine->GetTrace().Flush();
    EXPECT_EQ(listener.victories, 2);
    EXPECT_FLOAT_EQ(listener.lastDelay, 2.4f);
    const std::string text = trace.str();
    EXPECT_NE(text.find(R"("kind":"event","name":"OnVictory","delay":2.4)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("kind":"event","name":"OnFirstTap")"), std::string::npos) << text;
}

}  // namespace
