#pragma once

#include <vector>

#include "platform/engine/EngineService.h"
#include "platform/render/DebugShapes.h"

namespace platform {

class Camera;
class Engine;
class TrailRenderer;

// Keeps the live cameras (for the main camera and the drawing order) and records the live trails
// at the end of every frame, after everything has moved. Holds the debug shapes published for the
// window's overlay.
class RenderService : public EngineService {
public:
    explicit RenderService(Engine& engine) : _engine(engine) {}

    // A camera became live / stopped being live.
    void Join(Camera& camera);
    void Leave(Camera& camera);
    void Join(TrailRenderer& trail);
    void Leave(TrailRenderer& trail);

    // The live cameras in drawing order: ascending depth, then the order in which they became live.
    std::vector<Camera*> Cameras() const;
    // The live cameras in the order they became live, for a caller that orders them into a list of
    // its own without a new one each frame.
    const std::vector<Camera*>& CamerasAsTheyJoined() const { return _cameras; }

    DebugShapes& Shapes() { return _shapes; }
    const DebugShapes& Shapes() const { return _shapes; }

    void OnEndOfFrame() override;

private:
    Engine& _engine;
    std::vector<Camera*> _cameras;  // in the order they became live
    std::vector<TrailRenderer*> _trails;
    DebugShapes _shapes;
};

}  // namespace platform
