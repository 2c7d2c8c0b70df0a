#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/data/AssetLibrary.h"
#include "platform/data/LoadContext.h"
#include "platform/io/JsonFile.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace platform {

// How one kind of authored value is read from JSON and printed back. A Read that fails reports at
// the context's current place and leaves the value as it was (its default).
template <class T>
struct FieldTraits;

// Enumerations are authored by name. A game enumeration opts in with a function found by
// argument-dependent lookup that lists its names in value order (values run from 0):
//   std::span<const std::string_view> EnumValueNames(TrajectoryType);
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumValueNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

std::string ObjectReferenceText(const SceneObject* object);
std::string ComponentReferenceText(const Component* component);

template <>
struct FieldTraits<bool> {
    static void Read(const Json& value, bool& out, LoadContext& context) {
        if (!value.is_boolean()) {
            context.Error("expected true or false, found " + DescribeJsonType(value));
            return;
        }
        out = value.get<bool>();
    }
    static Json Write(bool value) { return value; }
};

template <std::integral T>
    requires(!std::is_same_v<T, bool>)
struct FieldTraits<T> {
    static void Read(const Json& value, T& out, LoadContext& context) {
        // Beyond 2^53 a floating-point number no longer tells whole numbers apart.
        constexpr double ExactLimit = 9007199254740992.0;
        bool inRange = false;
        if (value.is_number_unsigned()) {
            inRange = std::in_range<T>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            inRange = std::in_range<T>(value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            const double number = value.get<double>();
            if (std::floor(number) != number || std::abs(number) > ExactLimit) {
                context.Error("expected a whole number, found " + DescribeJsonType(value));
                return;
            }
            inRange = std::in_range<T>(static_cast<std::int64_t>(number));
        } else {
            context.Error("expected a whole number, found " + DescribeJsonType(value));
            return;
        }
        if (!inRange) {
            // A value that does not fit would silently wrap round.
            context.Error("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) +
                          " to " + std::to_string(std::numeric_limits<T>::max()) + ", found " + value.dump());
            return;
        }
        out = value.is_number_float() ? static_cast<T>(value.get<double>()) : value.get<T>();
    }
    static Json Write(T value) { return value; }
};

template <std::floating_point T>
struct FieldTraits<T> {
    static void Read(const Json& value, T& out, LoadContext& context) {
        if (!value.is_number()) {
            context.Error("expected a number, found " + DescribeJsonType(value));
            return;
        }
        // Beyond the type's range the value would silently become infinite.
        if (std::abs(value.get<double>()) > static_cast<double>(std::numeric_limits<T>::max())) {
            context.Error("the number " + value.dump() + " is too large for this field");
            return;
        }
        out = value.get<T>();
    }
    static Json Write(T value) { return value; }
};

template <>
struct FieldTraits<std::string> {
    static void Read(const Json& value, std::string& out, LoadContext& context) {
        if (!value.is_string()) {
            context.Error("expected a string, found " + DescribeJsonType(value));
            return;
        }
        out = value.get<std::string>();
    }
    static Json Write(const std::string& value) { return value; }
};

// Reads an array of exactly `count` numbers into `out`; reports and returns false otherwise.
bool ReadNumbers(const Json& value, std::span<float> out, std::string_view what, LoadContext& context);
// Reads the first out.size() elements of an array known to hold numbers, each as a float field (a
// number beyond a float's range would become infinite), reporting each at its index.
bool ReadFloats(const Json& numbers, std::span<float> out, LoadContext& context);

template <>
struct FieldTraits<Vec2> {
    static void Read(const Json& value, Vec2& out, LoadContext& context);
    static Json Write(Vec2 value) { return Json::array({value.x, value.y}); }
};

template <>
struct FieldTraits<Vec3> {
    static void Read(const Json& value, Vec3& out, LoadContext& context);
    static Json Write(Vec3 value) { return Json::array({value.x, value.y, value.z}); }
};

// Rotations are authored as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quat> {
    static void Read(const Json& value, Quat& out, LoadContext& context);
    static Json Write(const Quat& value);
};

// Colours: [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static void Read(const Json& value, Color& out, LoadContext& context);
    static Json Write(const Color& value) { return Json::array({value.r, value.g, value.b, value.a}); }
};

template <>
struct FieldTraits<LayerMask> {
    static void Read(const Json& value, LayerMask& out, LoadContext& context);
    static Json Write(LayerMask value);
};

template <NamedEnum E>
struct FieldTraits<E> {
    static void Read(const Json& value, E& out, LoadContext& context) {
        const auto names = EnumValueNames(E{});
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == text) {
                    out = static_cast<E>(i);
                    return;
                }
            }
        }
        std::string expected;
        for (const std::string_view name : names) {
            expected += (expected.empty() ? "" : ", ") + std::string(name);
        }
        if (!value.is_string()) {
            context.Error("expected one of " + expected + " by name, found " + DescribeJsonType(value));
            return;
        }
        context.Error("unknown value '" + value.get<std::string>() + "'; expected " + expected);
    }
    static Json Write(E value) {
        const auto names = EnumValueNames(E{});
        const auto index = static_cast<std::size_t>(value);
        return index < names.size() ? Json(std::string(names[index])) : Json(static_cast<int>(value));
    }
};

// A reference to an object of the same file: "#id" or "#id/Child/Grandchild"; null for none.
template <>
struct FieldTraits<SceneObject*> {
    static void Read(const Json& value, SceneObject*& out, LoadContext& context);
    static Json Write(const SceneObject* value);
};

// A reference to a component: "#id/Child:Type", or "#id/Child" for the first component of the
// field's type on that object; null for none.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldTraits<T*> {
    static void Read(const Json& value, T*& out, LoadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        if (!value.is_string()) {
            context.Error("expected a reference like \"#id:Type\", found " + DescribeJsonType(value));
            return;
        }
        context.DeferReference(value.get<std::string>(),
                               [&out](SceneObject& object, Component* named, std::string& reason) {
                                   T* typed = named != nullptr ? dynamic_cast<T*>(named)
                                                               : object.GetComponent<T>();
                                   if (typed == nullptr) {
                                       reason = named != nullptr ? "the named component has the wrong type"
                                                                 : "the object has no component of the field's type";
                                       return false;
                                   }
                                   out = typed;
                                   return true;
                               });
    }
    static Json Write(const T* value) { return value != nullptr ? Json(ComponentReferenceText(value)) : Json(nullptr); }
};

// Assets (animation sets, materials, pictures, templates) by their path below the assets folder.
template <class T>
    requires requires { T::AssetKind; }
struct FieldTraits<std::shared_ptr<const T>> {
    static void Read(const Json& value, std::shared_ptr<const T>& out, LoadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        if (!value.is_string()) {
            context.Error(std::string("expected the path of ") + T::AssetKind + ", found " + DescribeJsonType(value));
            return;
        }
        const std::string path = value.get<std::string>();
        LoadErrors assetErrors;
        out = context.Assets().template Load<T>(path, assetErrors);
        context.Errors().Append(assetErrors);
        if (out == nullptr) {
            context.Error(std::string("cannot load ") + T::AssetKind + " '" + path + "'");
        }
    }
    static Json Write(const std::shared_ptr<const T>& value) {
        return value != nullptr ? Json(value->AssetName()) : Json(nullptr);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(const Json& value, std::vector<T>& out, LoadContext& context) {
        if (!value.is_array()) {
            context.Error("expected a list, found " + DescribeJsonType(value));
            return;
        }
        // Sized once before reading: deferred references keep the address of their element.
        out.assign(value.size(), T{});
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto step = context.Enter(i);
            FieldTraits<T>::Read(value[i], out[i], context);
        }
    }
    static Json Write(const std::vector<T>& values) {
        Json list = Json::array();
        for (const T& value : values) {
            list.push_back(FieldTraits<T>::Write(value));
        }
        return list;
    }
};

// A map by name, authored as an object: {"_Color": "#3A2A1A", "_Emission": [1, 0.8, 0.5, 1]}.
template <class T>
struct FieldTraits<std::map<std::string, T, std::less<>>> {
    static void Read(const Json& value, std::map<std::string, T, std::less<>>& out, LoadContext& context) {
        if (!value.is_object()) {
            context.Error("expected an object of named values, found " + DescribeJsonType(value));
            return;
        }
        // Built aside so that a refused entry leaves the whole map at its default.
        const std::size_t errorsBefore = context.Errors().Count();
        std::map<std::string, T, std::less<>> read;
        for (const auto& [name, item] : value.items()) {
            auto step = context.Enter(name);
            FieldTraits<T>::Read(item, read[name], context);
        }
        if (context.Errors().Count() == errorsBefore) {
            out = std::move(read);
        }
    }
    static Json Write(const std::map<std::string, T, std::less<>>& values) {
        Json object = Json::object();
        for (const auto& [name, value] : values) {
            object[name] = FieldTraits<T>::Write(value);
        }
        return object;
    }
};

}  // namespace platform
