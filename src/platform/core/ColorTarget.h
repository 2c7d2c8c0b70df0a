#pragma once

#include "platform/math/Color.h"

namespace platform {

// A component whose colour an animation track may drive: UI images and text labels. Alpha is the
// colour's `a`.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

}  // namespace platform
