/*
 * Tracks live cameras and trails through bare pointers it does not own, so each one that joined
 * must leave before it is destroyed. The join order of the cameras decides both who succeeds a
 * departing main camera and which of two equal depths comes first.
 */
#include "platform/render/RenderService.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/TrailRenderer.h"

namespace platform {

void RenderService::Join(Camera& camera) {
    _cameras.push_back(&camera);
    if (camera.IsMainCamera()) {
        _engine.SetMainCamera(&camera);
    }
}

void RenderService::Leave(Camera& camera) {
    std::erase(_cameras, &camera);
    if (_engine.MainCamera() != &camera) {
        return;
    }
    // The leaving camera is already erased and cannot be found again. The search runs from the
    // newest join back: with main cameras A, B and C joined in that order, losing C hands over to
    // B.
    const auto successor = std::find_if(_cameras.rbegin(), _cameras.rend(),
                                        [](const Camera* live) { return live->IsMainCamera(); });
    _engine.SetMainCamera(successor != _cameras.rend() ? *successor : nullptr);
}

void RenderService::Join(TrailRenderer& trail) {
    _trails.push_back(&trail);
}

void RenderService::Leave(TrailRenderer& trail) {
    std::erase(_trails, &trail);
}

std::vector<Camera*> RenderService::Cameras() const {
    // Sorts a copy, because Leave relies on _cameras staying in join order.
    std::vector<Camera*> ordered = _cameras;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    return ordered;
}

void RenderService::OnEndOfFrame() {
    // Read once, so all trails of a frame share one time stamp.
    const double now = _engine.GetTime().SinceStart();
    for (TrailRenderer* trail : _trails) {
        trail->Record(trail->GetTransform().Position(), now);
    }
}

}  // namespace platform
