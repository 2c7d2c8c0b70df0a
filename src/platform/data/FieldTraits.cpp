/*
 * Converts vectors, rotations, colours, layer masks and object references between JSON and the
 * values fields hold. The readers share one rule: a problem is reported to the load context and
 * the field keeps the value it had. To that end the numeric readers fill a local array through
 * ReadNumbers or ReadFloats and copy it out only on success. Object references are resolved
 * through a callback given to the context, which sets the field once the object is known.
 */
#include "platform/data/FieldTraits.h"

#include <algorithm>

#include "platform/data/TypeRegistry.h"

namespace platform {

std::string ObjectReferenceText(const SceneObject* object) { return object != nullptr ? object->Path() : ""; }

// Gives the object's path, a colon and the component's type; CallList writes its targets in this
// form.
std::string ComponentReferenceText(const Component* component) {
    if (component == nullptr) {
        return "";
    }
    return component->Object().Path() + ":" + component->TypeName();
}

bool ReadNumbers(const Json& value, std::span<float> out, std::string_view what, LoadContext& context) {
    const bool shaped = value.is_array() && value.size() == out.size() &&
                        std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_number(); });
    if (!shaped) {
        context.Error("expected " + std::string(what) + " as a list of " + std::to_string(out.size()) +
                      " numbers, found " + DescribeJsonType(value));
        return false;
    }
    return ReadFloats(value, out, context);
}

// The caller must have checked that the list holds at least as many elements as the span. A bad
// number does not end the loop, so each one is reported at its own index. Success means the error
// count did not rise; on failure the span may be partly filled.
bool ReadFloats(const Json& numbers, std::span<float> out, LoadContext& context) {
    const std::size_t before = context.Errors().Count();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Json& number = numbers[i];
        // The common case, a number a float holds, needs no place to report at.
        if (number.is_number() &&
            !(std::abs(number.get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))) {
            out[i] = number.get<float>();
            continue;
        }
        auto step = context.Enter(i);
        FieldTraits<float>::Read(number, out[i], context);
    }
    return context.Errors().Count() == before;
}

void FieldTraits<Vec2>::Read(const Json& value, Vec2& out, LoadContext& context) {
    // Left without initial values, so it may be read only after ReadNumbers returns true.
    float numbers[2];
    if (ReadNumbers(value, numbers, "a 2D vector", context)) {
        out = {numbers[0], numbers[1]};
    }
}

void FieldTraits<Vec3>::Read(const Json& value, Vec3& out, LoadContext& context) {
    float numbers[3];
    if (ReadNumbers(value, numbers, "a vector", context)) {
        out = {numbers[0], numbers[1], numbers[2]};
    }
}

void FieldTraits<Quat>::Read(const Json& value, Quat& out, LoadContext& context) {
    float numbers[3];
    if (ReadNumbers(value, numbers, "Euler angles in degrees", context)) {
        out = math::FromEuler({numbers[0], numbers[1], numbers[2]});
    }
}

// A quaternion does not keep the angles it was made from, so the numbers written may differ from
// those authored.
Json FieldTraits<Quat>::Write(const Quat& value) {
    const Vec3 euler = math::ToEuler(value);
    return Json::array({euler.x, euler.y, euler.z});
}

namespace {

bool ReadHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    unsigned channels[4] = {0, 0, 0, 255};
    // Two digits are taken per channel after the '#'. "#FF8800" gives 255, 136 and 0 and leaves
    // alpha at its preset 255, so the colour is about (1, 0.53, 0, 1); nine characters fill alpha
    // too.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const std::string pair = text.substr(1 + i * 2, 2);
        // Checked first because std::stoul is more lenient: it would read "+F" as 15 and "F-" as
        // 15 as well.
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return false;
        }
        channels[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
    }
    out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

}  // namespace

void FieldTraits<Color>::Read(const Json& value, Color& out, LoadContext& context) {
    if (value.is_string()) {
        if (!ReadHexColor(value.get<std::string>(), out)) {
            context.Error("expected a colour like \"#FF8800\" or \"#FF8800CC\", found '" + value.get<std::string>() +
                          "'");
        }
        return;
    }
    const bool numbers = value.is_array() && (value.size() == 3 || value.size() == 4) &&
                         std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_number(); });
    if (!numbers) {
        context.Error("expected a colour as [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\", found " +
                      DescribeJsonType(value));
        return;
    }
    // The span below covers only the elements given, so a list of three keeps the alpha of 1.
    // Channels are not limited to the range 0 to 1.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ReadFloats(value, std::span<float>(channels, value.size()), context)) {
        out = {channels[0], channels[1], channels[2], channels[3]};
    }
}

void FieldTraits<LayerMask>::Read(const Json& value, LayerMask& out, LoadContext& context) {
    if (value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0)) {
        if (value.get<unsigned long long>() > 0xFFFFFFFFull) {
            context.Error("a layer mask has 32 bits");
            return;
        }
        out.bits = value.get<std::uint32_t>();
        return;
    }
    if (!value.is_array()) {
        context.Error("expected a list of layer numbers (0-31) or a bit mask, found " + DescribeJsonType(value));
        return;
    }
    // Collected apart from the field, so a bad entry late in the list changes nothing. The list
    // [0, 2] sets bits 1 and 4, giving 5; a repeated layer has no further effect.
    LayerMask mask = LayerMask::None();
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& layer = value[i];
        if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31) {
            auto step = context.Enter(i);
            context.Error("expected a layer number from 0 to 31");
            return;
        }
        // The one is unsigned so that layer 31 can use the top bit.
        mask.bits |= 1u << layer.get<int>();
    }
    out = mask;
}

// The result is a list in ascending order even when the mask was authored as a number.
Json FieldTraits<LayerMask>::Write(LayerMask value) {
    Json layers = Json::array();
    for (int layer = 0; layer < 32; ++layer) {
        if (value.Contains(layer)) {
            layers.push_back(layer);
        }
    }
    return layers;
}

void FieldTraits<SceneObject*>::Read(const Json& value, SceneObject*& out, LoadContext& context) {
    if (value.is_null()) {
        out = nullptr;
        return;
    }
    if (!value.is_string()) {
        context.Error("expected a reference like \"#id\", found " + DescribeJsonType(value));
        return;
    }
    // The callback holds a reference to the field itself, so the field must stay where it is until
    // the reference resolves. Until then it keeps its old value.
    context.DeferReference(value.get<std::string>(), [&out](SceneObject& object, Component* named, std::string& reason) {
        if (named != nullptr) {
            reason = "an object reference names no component type";
            return false;
        }
        out = &object;
        return true;
    });
}

Json FieldTraits<SceneObject*>::Write(const SceneObject* value) {
    // No object is written as null, not as the empty text ObjectReferenceText would give, because
    // Read clears the field on null.
    return value != nullptr ? Json(ObjectReferenceText(value)) : Json(nullptr);
}

}  // namespace platform
