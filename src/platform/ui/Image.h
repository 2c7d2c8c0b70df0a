#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/ColorTarget.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/render/Picture.h"

namespace platform {

// A picture (or, without one, a plain rectangle) stretched over its object's layout rectangle and
// tinted by `_color`. While live and `_raycastTarget` is set it catches pointer presses over its
// rectangle, whatever its alpha: an invisible full-screen image is a tap surface.
class Image : public Behaviour, public ColorTarget {
public:
    static void Reflect(TypeBuilder<Image>& type);

    const std::shared_ptr<const Picture>& GetPicture() const { return _picture; }
    void SetPicture(std::shared_ptr<const Picture> picture) { _picture = std::move(picture); }
    Color GetColor() const override { return _color; }
    void SetColor(const Color& color) override { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool catchesPresses) { _raycastTarget = catchesPresses; }

private:
    std::shared_ptr<const Picture> _picture;
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace platform
