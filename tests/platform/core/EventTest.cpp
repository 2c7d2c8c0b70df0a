#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace {

using platform::Event;

struct Listener {
    std::vector<std::string>* calls = nullptr;
    std::string name;

    void Ping() { calls->push_back(name); }
    void Take(float value) { calls->push_back(name + ":" + std::to_string(static_cast<int>(value))); }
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
    EXPECT_EQ(provider.Raise(), nullptr);
    EXPECT_FALSE(event.HasSubscribers());
}

TEST_F(EventTest, SubscribersAreCalledInOrderWithTheArgument) {
    Event<void(float)> event;
    event.Subscribe(&b, &Listener::Take);
    event.Subscribe(&a, &Listener::Take);
    event.Raise(4.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:4", "a:4"}));
}

TEST_F(EventTest, ASubscriberAddedTwiceIsCalledTwiceAndRemovedOneAtATime) {
    Event<void()> event;
    event.Subscribe(&a, &Listener::Ping);
    event.Subscribe(&b, &Listener::Ping);
    event.Subscribe(&a, &Listener::Ping);
    event.Raise();
    event.Unsubscribe(&a, &Listener::Ping);
    event.Raise();
    // The last equal entry went: "a, b" remain in that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "a", "b"}));
}

TEST_F(EventTest, UnsubscribingWhatWasNeverSubscribedChangesNothing) {
    Event<void()> event;
    Listener sameName{&calls, "a"};
    event.Subscribe(&a, &Listener::Ping);
    event.Unsubscribe(&b, &Listener::Ping);
    event.Unsubscribe(&sameName, &Listener::Ping);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventTest, AMethodOfABaseClassIsMatchedThroughADerivedObject) {
    Derived derived;
    derived.calls = &calls;
    derived.name = "d";
    Event<void()> event;
    event.Subscribe(&derived, &Listener::Ping);
    event.Unsubscribe(&derived, &Listener::Ping);
    event.Raise();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventTest, KeyedLambdasCanBeRemovedByTheirKey) {
    Event<void()> event;
    int keyA = 0;
    int keyB = 0;
    event.Subscribe(&keyA, [this] { calls.push_back("lambda a"); });
    event.Subscribe(&keyB, [this] { calls.push_back("lambda b"); });
    event.Unsubscribe(&keyA);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"lambda b"}));
}

TEST_F(EventTest, ARaiseCallsTheListAsItWasWhenTheRaiseBegan) {
    Event<void()> event;
    int key = 0;
    event.Subscribe(&key, [&] {
        calls.push_back("first");
        event.Unsubscribe(&b, &Listener::Ping);
        event.Subscribe(&a, &Listener::Ping);
    });
    event.Subscribe(&b, &Listener::Ping);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "b"}));
    calls.clear();
    event.Unsubscribe(&key);
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventTest, AProviderEventReturnsTheLastSubscribersResult) {
    Event<int()> provider;
    Listener longer{&calls, "three"};
    provider.Subscribe(&a, &Listener::Provide);
    provider.Subscribe(&longer, &Listener::Provide);
    EXPECT_EQ(provider.Raise(), 5);
    provider.Unsubscribe(&longer, &Listener::Provide);
    EXPECT_EQ(provider.Raise(), 1);
}

}  // namespace
