#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/ColorTarget.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"

namespace platform {

// Where a label's text sits in its rectangle: vertically, then horizontally.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

std::span<const std::string_view> EnumValueNames(TextAlignment);

// A line (or lines, split at '\n') of UTF-8 text drawn in its object's layout rectangle, `_fontSize`
// canvas units high, in `_color`. Labels never catch presses: a label over a button lets the press
// through to the button's image. Every change of the text is traced (kind "text").
class TextLabel : public Behaviour, public ColorTarget {
public:
    static void Reflect(TypeBuilder<TextLabel>& type);

    const std::string& Text() const { return _text; }
    // Traces {"object": path, "value": text} when the text changes.
    void SetText(std::string text);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment Alignment() const { return _alignment; }
    Color GetColor() const override { return _color; }
    void SetColor(const Color& color) override { _color = color; }

private:
    std::string _text;
    float _fontSize = 36.0f;  // canvas units
    Color _color = Color::White();
    TextAlignment _alignment = TextAlignment::MiddleCenter;
};

}  // namespace platform
