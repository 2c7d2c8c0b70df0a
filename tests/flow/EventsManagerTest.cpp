/*
 * Checks the hub of game events: who hears a raise, what happens to connections when either side
 * is unloaded, which hub is the current Instance, and what each raise writes to the trace. The
 * unloading tests replace the scene with an empty one, keeping the hub, the listener or neither
 * across the load. The tracing tests build a TracedHub, raise, flush the trace and only then read
 * its text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "flow/EventsManager.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/ProgramRun.h"
#include "weapons/SwapableWeapon.h"

namespace {

using game::EventsManager;
using testing_support::QuietSettings;
using testing_support::TemporaryFolder;

struct Listener : platform::Behaviour {
    // Starts at a value that no raise in these tests sends.
    float lastDelay = -1.0f;
    int victories = 0;
    void Victory(float delay) {
        lastDelay = delay;
        ++victories;
    }
};

// Counts victories in a counter outside itself, so that calls after its destruction would show.
struct HoldingListener : platform::Behaviour {
    // Has to be set before the first raise, as Victory writes through it unchecked.
    int* victories = nullptr;
    // A further call to Listen replaces the connection held here.
    platform::EventConnection heard;
    void Listen(EventsManager& hub) { heard = hub.OnVictory.Subscribe(this, &HoldingListener::Victory); }
    void Victory(float) { ++*victories; }
};

TEST(EventsManagerTest, AnUnloadedListenerIsNeverCalledByAHubThatStays) {
    testing_support::GameTestEngine world;
    platform::SceneObject& hubObject = world.Create("Hub");
    EventsManager& hub = hubObject.AddComponent<EventsManager>();
    // Only the listener goes with the old scene; the hub stays.
    world.engine->Scenes().KeepAcrossLoads(hubObject);
    int victories = 0;
    HoldingListener& listener = world.Create("Listener").AddComponent<HoldingListener>();
    listener.victories = &victories;
    listener.Listen(hub);
    hub.EnableVictory(1.0f);

    world.engine->Scenes().LoadEmpty("Next level");
    // The listener is destroyed by now, so its reference must not be used; a call to it would show
    // in the local counter, which has to stay at 1.
    hub.EnableVictory(1.0f);

    EXPECT_EQ(victories, 1);
    EXPECT_FALSE(hub.OnVictory.HasSubscribers());
}

TEST(EventsManagerTest, AListenerThatOutlivesItsHubEndsItsConnectionWithoutEffect) {
    testing_support::GameTestEngine world;
    EventsManager& hub = world.Create("Hub").AddComponent<EventsManager>();
    platform::SceneObject& listenerObject = world.Create("Listener");
    // The reverse case: the listener stays and the hub goes with its scene.
    world.engine->Scenes().KeepAcrossLoads(listenerObject);
    int victories = 0;
    HoldingListener& listener = listenerObject.AddComponent<HoldingListener>();
    listener.victories = &victories;
    listener.Listen(hub);

    platform::Scene& next = world.engine->Scenes().LoadEmpty("Next level");
    // The hub's end has already closed the connection, so the Disconnect after it has nothing left
    // to do.
    EXPECT_FALSE(listener.heard.IsConnected());
    listener.heard.Disconnect();
    EventsManager& nextHub = next.CreateObject("Hub").AddComponent<EventsManager>();
    // Nobody listens to the new hub yet: a listener kept across the load is not carried over to
    // it. Only the raise after Listen counts, which makes 1.
    nextHub.EnableVictory(1.0f);
    listener.Listen(nextHub);
    nextHub.EnableVictory(1.0f);

    EXPECT_EQ(victories, 1);
}

TEST(EventsManagerTest, AHubAndItsListenersUnloadTogetherInEitherOrderOfCreation) {
    // Runs both orders, since either the hub or the listener may be the first to be destroyed, and
    // the one left must cope with the other's absence.
    for (const bool listenerFirst : {true, false}) {
        testing_support::GameTestEngine world;
        int victories = 0;
        platform::SceneObject& first = world.Create(listenerFirst ? "Listener" : "Hub");
        platform::SceneObject& second = world.Create(listenerFirst ? "Hub" : "Listener");
        platform::SceneObject& listenerObject = listenerFirst ? first : second;
        HoldingListener& listener = listenerObject.AddComponent<HoldingListener>();
        // Takes whichever object the listener did not get, so the names and the components match
        // in both passes.
        EventsManager& hub = (listenerFirst ? second : first).AddComponent<EventsManager>();
        listener.victories = &victories;
        listener.Listen(hub);
        hub.EnableVictory(1.0f);

        world.engine->Scenes().LoadEmpty("Next level");
        // The 1 comes from the raise before the load; unloading must not add a call.
        EXPECT_EQ(victories, 1) << (listenerFirst ? "listener first" : "hub first");
    }
}

TEST(EventsManagerTest, RaisesWithoutSubscribersDoNothingAndProvidersAnswerEmpty) {
    testing_support::GameTestEngine world;
    EventsManager& hub = world.Create("Hub").AddComponent<EventsManager>();
    hub.EnableVictory(2.4f);
    hub.EnemyDeathAction();
    // With no provider subscribed the call yields null, which a caller has to expect.
    EXPECT_EQ(hub.CallBullet(), nullptr);
    EXPECT_EQ(hub.CallKnife(), nullptr);
    EXPECT_EQ(hub.CallHitEffect(), nullptr);
    // An unheard raise or an unanswered call is ordinary and logs no error.
    EXPECT_EQ(world.engine->GetLog().ErrorCount(), 0u);
}

TEST(EventsManagerTest, TheHubRegistersAtCreationAndIsReplacedByTheNextLevelsHub) {
    testing_support::GameTestEngine world;
    EventsManager& first = world.Create("Hub").AddComponent<EventsManager>();
    Listener& oldListener = world.Create("Listener").AddComponent<Listener>();
    const platform::EventConnection heard = first.OnVictory.Subscribe(&oldListener, &Listener::Victory);
    // Adding the component is enough to register it; no frame has run.
    EXPECT_EQ(EventsManager::Instance, &first);

    platform::Scene& next = world.engine->Scenes().LoadEmpty("Next level");
    // Unloading the hub clears Instance, so it is null until the next level creates its own hub.
    EXPECT_EQ(EventsManager::Instance, nullptr);
    EventsManager& second = next.CreateObject("Hub").AddComponent<EventsManager>();
    EXPECT_EQ(EventsManager::Instance, &second);
    // The subscription made on the first hub does not pass to the second.
    EXPECT_FALSE(EventsManager::Instance->OnVictory.HasSubscribers());
}

// A game engine tracing only hub events, running an empty scene with a hub in it.
struct TracedHub {
    // Declared before the engine, whose settings are made from it, and so destroyed after it.
    TemporaryFolder home;
    std::ostringstream trace;  // outlives the engine, which writes to it until it is destroyed
    std::unique_ptr<platform::Engine> engine;
    platform::Scene* scene = nullptr;
    EventsManager* hub = nullptr;

    TracedHub() {
        platform::EngineSettings settings = QuietSettings(home);
        settings.traceStream = &trace;
        // Leaves out the other kinds of record, so that a test can count one record for one raise.
        settings.traceKinds = {"event"};
        engine = app::MakeGameEngine(std::move(settings));
        scene = &engine->Scenes().LoadEmpty();
        hub = &scene->CreateObject("Hub").AddComponent<EventsManager>();
    }
};

TEST(EventsManagerTest, ARaiseReachesSubscribersWithItsPayloadAndIsTraced) {
    TracedHub world;
    platform::Scene& scene = *world.scene;
    EventsManager& hub = *world.hub;
    Listener& listener = scene.CreateObject("Listener").AddComponent<Listener>();
    const platform::EventConnection once = hub.OnVictory.Subscribe(&listener, &Listener::Victory);
    // The same method is subscribed twice, and neither connection replaces the other: one raise
    // calls it twice, hence the 2 below.
    const platform::EventConnection twice = hub.OnVictory.Subscribe(&listener, &Listener::Victory);
    hub.EnableVictory(2.4f);
    hub.FirstTap();
    // Records may still be buffered, so the trace is flushed before its text is read.
    world.engine->GetTrace().Flush();
    EXPECT_EQ(listener.victories, 2);
    EXPECT_FLOAT_EQ(listener.lastDelay, 2.4f);
    const std::string text = world.trace.str();
    // Looks for a part of the line only, because the record also holds clock fields.
    EXPECT_NE(text.find(R"("kind":"event","name":"OnVictory","delay":2.4)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("kind":"event","name":"OnFirstTap")"), std::string::npos) << text;
}

struct RaiseCase {
    const char* name;
    // Takes the weapon as well, so that all cases share one signature; only the swap uses it.
    std::function<void(EventsManager&, game::SwapableWeapon&)> raise;
    platform::Json record;  // the record less its clock
};

class EventsManagerRecord : public ::testing::TestWithParam<RaiseCase> {};

// Each raise writes one record naming the event, with the payload a reader of the trace needs to
// tell one raise from another: the delays of the end of the level, the name of the chosen weapon.
TEST_P(EventsManagerRecord, CarriesTheEventsArgument) {
    TracedHub world;
    platform::Scene& scene = *world.scene;
    EventsManager& hub = *world.hub;
    // The object's name is what the swap's record has to show as its weapon.
    game::SwapableWeapon& weapon = scene.CreateObject("Knife").AddComponent<game::SwapableWeapon>();
    GetParam().raise(hub, weapon);
    world.engine->GetTrace().Flush();

    const std::vector<platform::Json> records = testing_support::JsonLines(world.trace.str());
    // Fatal, because the first record is read next. It also fails when a raise writes a second
    // record.
    ASSERT_EQ(records.size(), 1u) << world.trace.str();
    platform::Json record = records[0];
    // The clock fields depend on when the raise happens and are not in the table, so they are
    // taken out before the comparison.
    for (const char* clock : {"frame", "real", "time"}) {
        record.erase(clock);
    }
    // Compares the whole object: a field too many fails just like a wrong value.
    EXPECT_EQ(record, GetParam().record);
}

// The full record of an event that carries no payload.
platform::Json EventRecord(const char* name) {
    return {{"kind", "event"}, {"name", name}};
}

// Adds the one payload field to the plain record, such as "delay" with 2.4.
platform::Json EventRecord(const char* name, const char* field, const platform::Json& value) {
    platform::Json record = EventRecord(name);
    record[field] = value;
    return record;
}

// Nothing subscribes to the hub in these cases, so a raise is traced even when nobody hears it,
// the calls to absent providers included. The delay is raised as the float 2.4f but expected as
// the double 2.4. Widened, the float would be about 2.4000001, so the trace has to write its short
// decimal form for the two to be equal.
INSTANTIATE_TEST_SUITE_P(
    Events, EventsManagerRecord,
    ::testing::Values(
        RaiseCase{"Victory", [](EventsManager& hub, game::SwapableWeapon&) { hub.EnableVictory(2.4f); },
                  EventRecord("OnVictory", "delay", 2.4)},
        RaiseCase{"DefeatOfTheHero",
                  [](EventsManager& hub, game::SwapableWeapon&) { hub.EnableDefeat(4.0f); },
                  EventRecord("OnDefeat", "delay", 4.0)},
        RaiseCase{"DefeatByAHostage",
                  [](EventsManager& hub, game::SwapableWeapon&) { hub.EnableDefeat(2.0f); },
                  EventRecord("OnDefeat", "delay", 2.0)},
        RaiseCase{"SwapingWeapon",
                  [](EventsManager& hub, game::SwapableWeapon& weapon) { hub.CallSwapWeapon(&weapon); },
                  EventRecord("OnSwapingWeapon", "weapon", "Knife")},
        RaiseCase{"FirstTap", [](EventsManager& hub, game::SwapableWeapon&) { hub.FirstTap(); },
                  EventRecord("OnFirstTap")},
        RaiseCase{"StartGame", [](EventsManager& hub, game::SwapableWeapon&) { hub.StartGame(); },
                  EventRecord("OnStartGame")},
        RaiseCase{"StartMoving", [](EventsManager& hub, game::SwapableWeapon&) { hub.StartMoving(); },
                  EventRecord("OnStartMoving")},
        RaiseCase{"EnemyDie", [](EventsManager& hub, game::SwapableWeapon&) { hub.EnemyDeathAction(); },
                  EventRecord("OnEnemyDie")},
        RaiseCase{"HostageDie", [](EventsManager& hub, game::SwapableWeapon&) { hub.HostageDeathAction(); },
                  EventRecord("OnHostageDie")},
        RaiseCase{"CallingBullet", [](EventsManager& hub, game::SwapableWeapon&) { hub.CallBullet(); },
                  EventRecord("OnCallingBullet")},
        RaiseCase{"CallingKnife", [](EventsManager& hub, game::SwapableWeapon&) { hub.CallKnife(); },
                  EventRecord("OnCallingKnife")},
        RaiseCase{"CallingHitEffect", [](EventsManager& hub, game::SwapableWeapon&) { hub.CallHitEffect(); },
                  EventRecord("OnCallingHitEffect")}),
    testing_support::CaseName{});

}  // namespace
