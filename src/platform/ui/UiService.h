#pragma once

#include <vector>

#include "platform/core/PointerQueue.h"
#include "platform/engine/EngineService.h"
#include "platform/ui/Rect.h"

namespace platform {

class Behaviour;
class Canvas;
class Engine;
class Image;
class SceneObject;
class TextLabel;

// One thing the UI draws: an image or a label (exactly one is set), with its rectangle in screen
// pixels from the lower-left corner.
struct UiElement {
    const Canvas* canvas = nullptr;
    Image* image = nullptr;
    TextLabel* label = nullptr;
    Rect screenRect;
};

// The 2D user interface of the loaded scenes: its drawing order and its pointer dispatch.
//
// Drawing order: live canvases by ascending sort order, then in hierarchy order (the loaded scene's
// before the kept objects'); within a canvas, its objects depth first in hierarchy order, so later
// siblings and children draw over earlier ones; on one object, its components in order. Only live
// images and labels on active objects are drawn.
//
// Pointer dispatch, at the start of the frame's every-frame phase, for each input in arrival order:
// - a press goes to the topmost drawn image under the point that catches presses (labels never do);
//   every live behaviour of that image's object receives OnPointerDown; a press over no such image
//   reaches nothing;
// - its release goes to the same object (OnPointerUp on its live behaviours), wherever it happens,
//   and then, when the topmost catching image under the release point is on that same object,
//   OnPointerClick follows.
// Behaviours that are not live at the moment of a callback (disabled, or on an inactive object)
// receive none.
class UiService : public EngineService {
public:
    explicit UiService(Engine& engine) : _engine(engine) {}

    // A canvas became live / stopped being live.
    void Join(Canvas& canvas);
    void Leave(Canvas& canvas);

    // Bottom first.
    std::vector<UiElement> DrawList() const;
    // The same into `elements` (emptied first), which keeps its capacity: once the lists have grown
    // to the UI's size, a frame's draw list allocates nothing.
    void DrawList(std::vector<UiElement>& elements) const;
    // The topmost drawn image under the screen point that catches presses, or nullptr.
    Image* ElementAt(Vec2 screenPoint) const;

    void OnFrame() override;
    void SceneUnloaded(Scene& scene) override;

private:
    // A pointer held down on an element. Its release and click go only to the behaviours that took
    // the press: one that was disabled when the press began never sees a release it did not start.
    struct Press {
        int pointerId = 0;
        SceneObject* element = nullptr;
        Vec2 position{0.0f};
        std::vector<Behaviour*> receivers;
    };

    void PressDown(const PointerInput& input);
    void Release(const PointerInput& input);

    Engine& _engine;
    std::vector<Canvas*> _canvases;  // live, in the order they became live
    std::vector<Press> _presses;     // pointers held down over an element
    // The draw list's working space, kept between calls: each live canvas's place in the hierarchy
    // (its index in `_canvases`) and the canvases' indices in drawing order.
    mutable std::vector<std::vector<std::size_t>> _canvasKeys;
    mutable std::vector<std::size_t> _canvasOrder;
};

}  // namespace platform
