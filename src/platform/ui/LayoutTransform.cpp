/*
 * Finds a UI object's rectangle by climbing its parents until a canvas or the top of the hierarchy
 * gives a starting frame, then applying Inner once per level on the way back down. No frame is
 * cached, so each query sees the current anchors, poses and screen size, at a cost that grows with
 * the object's depth.
 */
#include "platform/ui/LayoutTransform.h"

#include <glm/common.hpp>

#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace platform {

void LayoutTransform::Reflect(TypeBuilder<LayoutTransform>& type) {
    type.Field("_anchorMin", &LayoutTransform::_anchorMin)
        .Field("_anchorMax", &LayoutTransform::_anchorMax)
        .Field("_pivot", &LayoutTransform::_pivot)
        .Field("_sizeDelta", &LayoutTransform::_sizeDelta)
        .Property("screenRect", &LayoutTransform::ScreenRect);
}

Rect LayoutTransform::CanvasRect() const {
    return LayoutFrame::Of(Object()).CanvasRect();
}

Rect LayoutTransform::ScreenRect() const {
    return LayoutFrame::Of(Object()).ScreenRect();
}

LayoutFrame LayoutFrame::OfCanvas(const Canvas& canvas) {
    return LayoutFrame{Vec2(0.0f), Vec2(1.0f), Rect{Vec2(0.0f), canvas.Size()}, canvas.ScaleFactor()};
}

LayoutFrame LayoutFrame::Of(const SceneObject& object) {
    // A canvas starts afresh from the whole screen, so neither its own pose nor anything above it
    // counts.
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        return OfCanvas(*canvas);
    }
    if (const Transform* parent = object.GetTransform().Parent()) {
        return Of(parent->Object()).Inner(object);
    }
    // The topmost object still goes through Inner, so its own layout transform is applied to the
    // screen's rectangle.
    const LayoutFrame screen{Vec2(0.0f), Vec2(1.0f), Rect{Vec2(0.0f), object.GetEngine().ScreenSize()}, 1.0f};
    return screen.Inner(object);
}

LayoutFrame LayoutFrame::Inner(const SceneObject& child) const {
    if (const Canvas* canvas = child.GetComponent<Canvas>()) {
        return OfCanvas(*canvas);
    }
    const LayoutTransform* layout = child.GetComponent<LayoutTransform>();
    // The parent's frame is passed on whole, so the child's local position and scale have no
    // effect either.
    if (layout == nullptr) {
        return *this;
    }
    const Vec2 span = rect.Size();
    const Vec2 anchorMin = rect.min + layout->AnchorMin() * span;
    const Vec2 anchorMax = rect.min + layout->AnchorMax() * span;
    const Vec2 pivot = layout->Pivot();
    // A stretched rectangle is trimmed by a negative delta: anchors 0 and 1 in a parent 1080 wide
    // with a delta of -40 give a width of 1040.
    const Vec2 size = anchorMax - anchorMin + layout->SizeDelta();
    const Transform& transform = child.GetTransform();
    // With the default anchors, pivot and size in a parent spanning 0 to 1080 at scale 1, a local
    // x of 20 puts the pivot at 540 + 20 = 560 and the rectangle from 510 to 610.
    const Vec2 pivotPoint = glm::mix(anchorMin, anchorMax, pivot) + Vec2(transform.LocalPosition());
    // The pivot becomes the origin of the child's frame, so scaling leaves it in place; scales
    // multiply from level to level.
    return LayoutFrame{origin + scale * pivotPoint, scale * Vec2(transform.LocalScale()),
                       Rect{-pivot * size, (Vec2(1.0f) - pivot) * size}, pixelsPerUnit};
}

Rect LayoutFrame::CanvasRect() const {
    // A negative scale mirrors the rectangle; its corners are sorted back into min and max.
    const Vec2 a = origin + scale * rect.min;
    const Vec2 b = origin + scale * rect.max;
    return Rect{glm::min(a, b), glm::max(a, b)};
}

Rect LayoutFrame::ScreenRect() const {
    const Rect inCanvas = CanvasRect();
    return Rect{inCanvas.min * pixelsPerUnit, inCanvas.max * pixelsPerUnit};
}

}  // namespace platform
