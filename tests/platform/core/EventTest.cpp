/*
 * Checks how an Event calls its subscribers and how an EventConnection controls the life of one
 * entry in the event's list. Listeners write their names into one shared vector, so the order and
 * number of calls can be compared as a list. A connection ends its entry when it is destroyed,
 * disconnected or assigned over, which is why the tests keep each one in a variable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"

namespace {

using platform::Event;
using platform::EventConnection;

// calls has to be set before Ping or Take runs, since both write through it without a null check.
struct Listener {
    std::vector<std::string>* calls = nullptr;
    std::string name;

    void Ping() { calls->push_back(name); }
    void Take(float value) { calls->push_back(name + ":" + std::to_string(static_cast<int>(value))); }
    // Returns the length of the name, so listeners with names of different lengths can be told
    // apart by result.
    int Provide() { return static_cast<int>(name.size()); }
};

struct Derived : Listener {};

class EventTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    Listener a{&calls, "a"};
    Listener b{&calls, "b"};
};

TEST_F(EventTest, RaisingWithoutSubscribersDoesNothing) {
    Event<void(float)> event;
    event.Raise(2.4f);
    Event<int*()> provider;
    // With nobody to answer, a provider event returns an empty value of its result type, here a
    // null pointer.
    EXPECT_EQ(provider.Raise(), nullptr);
    EXPECT_FALSE(event.HasSubscribers());
}

TEST_F(EventTest, SubscribersAreCalledInOrderWithTheArgument) {
    Event<void(float)> event;
    // b subscribes before a, so the expected list shows the order of subscription and not that of
    // declaration or name.
    const EventConnection first = event.Subscribe(&b, &Listener::Take);
    const EventConnection second = event.Subscribe(&a, &Listener::Take);
    event.Raise(4.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:4", "a:4"}));
}

TEST_F(EventTest, ASubscriberAddedTwiceIsCalledTwiceAndEachConnectionEndsOnlyItsOwnEntry) {
    Event<void()> event;
    EventConnection firstA = event.Subscribe(&a, &Listener::Ping);
    const EventConnection onlyB = event.Subscribe(&b, &Listener::Ping);
    const EventConnection secondA = event.Subscribe(&a, &Listener::Ping);
    event.Raise();
    firstA.Disconnect();
    event.Raise();
    // The first raise gives a, b, a. Ending firstA removes only the front entry, so the second
    // gives b, a.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "b", "a"}));
    EXPECT_FALSE(firstA.IsConnected());
    EXPECT_TRUE(secondA.IsConnected());
}

TEST_F(EventTest, DestroyingAConnectionEndsItsEntry) {
    Event<void()> event;
    const EventConnection kept = event.Subscribe(&a, &Listener::Ping);
    {
        const EventConnection scoped = event.Subscribe(&b, &Listener::Ping);
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST_F(EventTest, DisconnectingTwiceOrAnEmptyConnectionChangesNothing) {
    Event<void()> event;
    const EventConnection kept = event.Subscribe(&a, &Listener::Ping);
    EventConnection ended = event.Subscribe(&b, &Listener::Ping);
    ended.Disconnect();
    ended.Disconnect();
    EventConnection empty;
    empty.Disconnect();
    EXPECT_FALSE(empty.IsConnected());
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventTest, AMovedConnectionKeepsTheEntryAndAssigningOverOneEndsTheOldEntry) {
    Event<void()> event;
    EventConnection original = event.Subscribe(&a, &Listener::Ping);
    EventConnection moved = std::move(original);
    EXPECT_TRUE(moved.IsConnected());
    original.Disconnect();  // a moved-from connection owns nothing
    event.Raise();
    // Assigning ends the entry for a that moved held until now, so the second raise reaches only b
    // and one subscriber is left.
    moved = event.Subscribe(&b, &Listener::Ping);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST_F(EventTest, AMethodOfABaseClassIsCalledThroughADerivedObject) {
    Derived derived;
    derived.calls = &calls;
    derived.name = "d";
    Event<void()> event;
    const EventConnection connection = event.Subscribe(&derived, &Listener::Ping);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"d"}));
}

TEST_F(EventTest, ConnectionsOutlivingTheirEventEndWithoutEffect) {
    auto event = std::make_unique<Event<void()>>();
    EventConnection heard = event->Subscribe(&a, &Listener::Ping);
    EventConnection lambda = event->Subscribe([this] { calls.push_back("lambda"); });
    event->Raise();
    // The event goes first while both connections still exist. From here on, asking,
    // disconnecting, moving and destroying them must not reach into the destroyed event.
    event.reset();
    EXPECT_FALSE(heard.IsConnected());
    heard.Disconnect();
    EventConnection reassigned = std::move(lambda);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "lambda"}));
}

TEST_F(EventTest, ARaiseCallsTheListAsItWasWhenTheRaiseBegan) {
    Event<void()> event;
    EventConnection late;
    EventConnection toB;
    // The listener changes the list while it is being called: it ends b's entry and adds one for
    // a. It captures the connections by reference, so they are declared before it, and toB is
    // filled in before the raise.
    EventConnection first = event.Subscribe([&] {
        calls.push_back("first");
        toB.Disconnect();
        late = event.Subscribe(&a, &Listener::Ping);
    });
    toB = event.Subscribe(&b, &Listener::Ping);
    event.Raise();
    // b is still called although its entry has just ended, and a is not called yet, because both
    // changes count only from the next raise.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "b"}));
    calls.clear();
    // Without this, the second raise would run the lambda again and subscribe a once more.
    first.Disconnect();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventTest, AListenerMayEndItsOwnConnectionAndRaiseTheEventAgain) {
    Event<void()> event;
    EventConnection once;
    once = event.Subscribe([&] {
        calls.push_back("once");
        // Disconnecting has to come before the nested raise, which would otherwise call this
        // listener again without end.
        once.Disconnect();
        event.Raise();
    });
    const EventConnection after = event.Subscribe(&a, &Listener::Ping);
    event.Raise();
    // The nested raise saw the list without "once"; the outer one finished its own snapshot.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "a", "a"}));
}

TEST_F(EventTest, AProviderEventReturnsTheLastSubscribersResult) {
    Event<int()> provider;
    Listener longer{&calls, "three"};
    const EventConnection first = provider.Subscribe(&a, &Listener::Provide);
    EventConnection last = provider.Subscribe(&longer, &Listener::Provide);
    // Both subscribers run, but the result is that of the last one: 5 for "three". Once it is
    // gone, the name "a" gives 1.
    EXPECT_EQ(provider.Raise(), 5);
    last.Disconnect();
    EXPECT_EQ(provider.Raise(), 1);
}

}  // namespace
