#pragma once

#include "platform/core/Component.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"

namespace platform {

class Canvas;
class SceneObject;

// The rectangle of a UI object inside its parent's rectangle, in canvas units:
// - the anchors (0..1 each way) mark two points of the parent's rectangle: `_anchorMin` and
//   `_anchorMax`; equal anchors make one point, different ones a span that stretches with the parent;
// - the rectangle's size is the anchors' span plus `_sizeDelta` (with equal anchors, its size);
// - the anchor reference point is the point between the anchors at the fractions of `_pivot`;
// - the object's Transform local position (x, y) is the offset of the pivot from that reference
//   point, so moving the object (Translate, an animated local position) moves its rectangle;
// - the Transform local scale (x, y) scales the rectangle and everything below it about the pivot.
// Rotation and z are left to drawing: rectangles stay axis-aligned. An object below a canvas that has
// no layout transform takes its parent's rectangle.
class LayoutTransform : public Component {
public:
    static void Reflect(TypeBuilder<LayoutTransform>& type);

    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
        _anchorMin = anchorMin;
        _anchorMax = anchorMax;
    }
    void SetPivot(Vec2 pivot) { _pivot = pivot; }
    void SetSizeDelta(Vec2 sizeDelta) { _sizeDelta = sizeDelta; }

    // In canvas units, from the lower-left corner of the screen.
    Rect CanvasRect() const;
    // In screen pixels from the lower-left corner.
    Rect ScreenRect() const;

private:
    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100.0f, 100.0f};  // canvas units
};

// Where a UI object's rectangle lies: a point p of the object's own frame is at origin + scale·p in
// canvas units, and the object's rectangle is `rect` in its own frame.
struct LayoutFrame {
    Vec2 origin{0.0f};
    Vec2 scale{1.0f};
    Rect rect;
    float pixelsPerUnit = 1.0f;

    // A canvas's frame: the whole screen in its units.
    static LayoutFrame OfCanvas(const Canvas& canvas);
    // Any object's frame, found up its parents to the nearest canvas (or the screen, at one pixel a
    // unit, for an object on no canvas).
    static LayoutFrame Of(const SceneObject& object);
    // The frame of `child`, a child of the object whose frame this is.
    LayoutFrame Inner(const SceneObject& child) const;

    Rect CanvasRect() const;
    Rect ScreenRect() const;
};

}  // namespace platform
