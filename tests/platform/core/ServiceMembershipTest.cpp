#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/engine/EngineService.h"
#include "support/TestEngine.h"

namespace {

class Member;

// A service that writes down who joins and leaves it, in order.
class RollCall : public platform::EngineService {
public:
    void Join(Member& member);
    void Leave(Member& member);

    std::vector<std::string> calls;
};

class Member : public platform::Behaviour {
public:
    void OnEnabled() override { joined = _rollCall.Join(*this); }
    void OnDisabled() override { _rollCall.Leave(*this); }

    RollCall* joined = nullptr;

private:
    platform::ServiceMembership<RollCall, Member> _rollCall;
};

void RollCall::Join(Member& member) {
    calls.push_back("join " + member.Object().Name());
}
void RollCall::Leave(Member& member) {
    calls.push_back("leave " + member.Object().Name());
}

// A member is in its service exactly while it is live: each enabling joins, each disabling (own
// flag or its object's) leaves, once each.
TEST(ServiceMembership, JoinsWhileTheMemberIsLiveAndLeavesWhenItStops) {
    testing_support::TestEngine test;
    RollCall& service = test.engine->AddService<RollCall>();
    platform::SceneObject& object = test.Create("A");
    Member& member = object.AddComponent<Member>();
    test.Frames(1);

    member.SetEnabled(false);
    member.SetEnabled(true);
    object.SetActive(false);
    object.SetActive(true);

    EXPECT_EQ(member.joined, &service);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"join A", "leave A", "join A", "leave A", "join A"}));
}

// An engine without the service (a tool that runs headless, say) leaves the member on its own.
TEST(ServiceMembership, AMemberOfAnEngineWithoutTheServiceJoinsNothing) {
    testing_support::TestEngine test;
    platform::SceneObject& object = test.Create("A");
    Member& member = object.AddComponent<Member>();
    test.Frames(1);

    member.SetEnabled(false);
    member.SetEnabled(true);

    EXPECT_EQ(member.joined, nullptr);
}

}  // namespace
