/*
 * Sets the light to its start orientation and waits for the first-tap event, whose handler starts
 * the turning routine through its handle. The subscription follows the component's enabled state.
 */
#include "camera/LightRotation.h"

#include "flow/EventsManager.h"
#include "platform/engine/Engine.h"

namespace game {

void LightRotation::Reflect(platform::TypeBuilder<LightRotation>& type) {
    type.Field("_startRotation", &LightRotation::_startRotation)
        .Field("_finalRotation", &LightRotation::_finalRotation)
        .Field("_rotationSpeed", &LightRotation::_rotationSpeed);
}

void LightRotation::OnStart() {
    ListenForFirstTap();
    _rotater = std::make_unique<CustomCoroutine<>>(*this, &LightRotation::Rotation, "Rotation");
    GetTransform().SetRotation(platform::math::FromEuler(_startRotation));
}

void LightRotation::OnEnabled() {
    // Enabling before the start is skipped because OnStart subscribes itself.
    if (IsStarted()) {
        ListenForFirstTap();
    }
}

void LightRotation::OnDisabled() {
    _firstTap.Disconnect();
}

void LightRotation::ListenForFirstTap() {
    if (EventsManager::Instance != nullptr) {
        _firstTap = EventsManager::Instance->OnFirstTap.Subscribe(this, &LightRotation::StartRotation);
    }
}

void LightRotation::StartRotation() {
    _rotater->Start();
}

platform::Routine LightRotation::Rotation() {
    const platform::Quat finalRotation = platform::math::FromEuler(_finalRotation);
    platform::Transform& transform = GetTransform();
    // The step is a fraction of the remaining turn, which gives the easing out: at speed 1 and a
    // frame of 0.02 s, about 2% of what is left is closed.
    while (platform::math::Angle(transform.Rotation(), finalRotation) > 0.0f) {
        transform.SetRotation(platform::math::Nlerp(transform.Rotation(), finalRotation,
                                                    _rotationSpeed * GetTime().DeltaTime()));
        co_await platform::NextFrame();
    }
}

}  // namespace game
