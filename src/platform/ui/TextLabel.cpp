/*
 * Reflects the label's fields, supplies the alignment names, and routes text changes through
 * SetText, which stores the new text before tracing it.
 */
#include "platform/ui/TextLabel.h"

#include <array>

#include "platform/engine/Engine.h"

namespace platform {

namespace {

// Must keep the order of TextAlignment, since position alone links a name to its value:
// MiddleCenter is 4 in both.
constexpr std::array<std::string_view, 9> AlignmentNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};

}  // namespace

std::span<const std::string_view> EnumValueNames(TextAlignment) {
    return AlignmentNames;
}

void TextLabel::Reflect(TypeBuilder<TextLabel>& type) {
    type.Field("_text", &TextLabel::_text)
        // Glyphs are rasterised at the size drawn: beyond a screenful they would only exhaust memory.
        .Field("_fontSize", &TextLabel::_fontSize, NumberRange::Above(0.0, 4096.0))  // canvas units
        .Field("_color", &TextLabel::_color)
        .Field("_alignment", &TextLabel::_alignment)
        .Method("SetText", &TextLabel::SetText);
}

void TextLabel::SetText(std::string text) {
    // Setting the same text again leaves no trace entry.
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    Trace& trace = GetEngine().GetTrace();
    // The object's path and the entry are built only when this kind is wanted. The value is read
    // from _text because the argument has been moved from.
    if (trace.Wants("text")) {
        trace.Write("text", {{"object", Object().Path()}, {"value", _text}});
    }
}

}  // namespace platform
