#pragma once

namespace platform {

// A component's place in one engine service (the physics world, the renderer, the UI …): the service
// is looked up once, at the first join, and the component joins and leaves it as it comes to life
// and stops. An engine without that service leaves the component on its own, which is how headless
// tools run without a renderer. `Service` needs Join(Member&) and Leave(Member&); the engine's full
// definition is needed only where Join is called.
template <class Service, class Member>
class ServiceMembership {
public:
    // The service joined; nullptr when the engine has none.
    Service* Join(Member& member) {
        if (_service == nullptr) {
            _service = member.GetEngine().template Service<Service>();
        }
        if (_service != nullptr) {
            _service->Join(member);
        }
        return _service;
    }
    void Leave(Member& member) {
        if (_service != nullptr) {
            _service->Leave(member);
        }
    }
    // The service of the last join; nullptr before the first.
    Service* Joined() const { return _service; }

private:
    Service* _service = nullptr;
};

}  // namespace platform
