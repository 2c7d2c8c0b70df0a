/*
 * Reads authored calls from JSON, makes them on request and writes them back. Read checks the
 * shape of each entry at once but leaves the target to a deferred reference, whose callback finds
 * the method, converts the argument and only then fills in the call. An entry that fails at any
 * step keeps its place with a null target and method, and both Invoke and Write pass over it.
 */
#include "platform/data/CallList.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/data/JsonReader.h"

namespace platform {

namespace {

// The phrases are worded to follow "takes" in the message built by Read, as in "'SwapWeapon' takes
// a whole number".
const char* KindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None:
            return "no argument";
        case ArgumentKind::Bool:
            return "a boolean";
        case ArgumentKind::Int:
            return "a whole number";
        case ArgumentKind::Float:
            return "a number";
        case ArgumentKind::String:
            return "a string";
    }
    return "";
}

// A JSON integer that fits an int: a larger one would wrap round.
bool IsInt(const Json& value) {
    // Unsigned values are read as unsigned: 18446744073709551615 taken as a signed 64-bit number
    // would be -1 and seem to fit.
    if (value.is_number_unsigned()) {
        return std::in_range<int>(value.get<std::uint64_t>());
    }
    return value.is_number_integer() && std::in_range<int>(value.get<std::int64_t>());
}

// A JSON number a float holds: a larger one would become infinite.
bool IsFloat(const Json& value) {
    return value.is_number() &&
           std::abs(value.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The authored argument as the method takes it, or false when it does not fit.
bool ConvertArgument(const Json& value, ArgumentKind kind, MethodArgument& out) {
    // On a mismatch the output still gets a default of the kind, so callers must go by the result.
    // A missing argument arrives as null, which only ArgumentKind::None accepts. The literal 2
    // suits both Int and Float, but 2.0 is parsed as floating point and is refused for Int.
    switch (kind) {
        case ArgumentKind::None:
            out = std::monostate{};
            return value.is_null();
        case ArgumentKind::Bool:
            out = value.is_boolean() ? value.get<bool>() : false;
            return value.is_boolean();
        case ArgumentKind::Int:
            out = IsInt(value) ? value.get<int>() : 0;
            return IsInt(value);
        case ArgumentKind::Float:
            out = IsFloat(value) ? value.get<float>() : 0.0f;
            return IsFloat(value);
        case ArgumentKind::String:
            out = value.is_string() ? value.get<std::string>() : std::string();
            return value.is_string();
    }
    return false;
}

Json ArgumentToJson(const MethodArgument& argument) {
    return std::visit(
        [](const auto& value) -> Json {
            // Write leaves an empty argument out and never gets here with one, but std::visit
            // needs a result for each alternative.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return nullptr;
            } else {
                return value;
            }
        },
        argument);
}

}  // namespace

void CallList::Invoke() const {
    // A copy: a call may reload the scene's data or change this list's owner.
    const std::vector<Call> calls = _calls;
    for (const Call& call : calls) {
        if (call.target != nullptr && call.method != nullptr) {
            call.method->invoke(*call.target, call.argument);
        }
    }
}

void FieldTraits<CallList>::Read(const Json& value, CallList& out, LoadContext& context) {
    if (!value.is_array()) {
        context.Error("expected a list of calls like {\"target\": \"#id:Type\", \"method\": \"Name\"}");
        return;
    }
    // Sized once, up front: each callback below keeps a reference to its element, which would
    // dangle if the vector grew or were reassigned before the references resolve.
    out._calls.assign(value.size(), CallList::Call{});
    TypeRegistry& types = context.Types();
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto step = context.Enter(i);
        const Json& entry = value[i];
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
            !entry.contains("method") || !entry["method"].is_string()) {
            context.Error("a call has a \"target\" reference and a \"method\" name");
            continue;
        }
        CheckKeys(entry, {"target", "method"}, {"argument"}, context);
        const std::string method = entry["method"].get<std::string>();
        const Json argument = entry.contains("argument") ? entry["argument"] : Json(nullptr);
        CallList::Call& call = out._calls[i];
        // The method name and argument are captured by value because they end with this pass of
        // the loop, while the callback may run later.
        context.DeferReference(entry["target"].get<std::string>(), [&call, &types, method, argument](
                                                                      SceneObject& object, Component* named,
                                                                      std::string& reason) {
            const MethodInfo* found = nullptr;
            Component* target = named;
            if (target != nullptr) {
                const TypeInfo* type = types.Of(*target);
                found = type != nullptr ? type->FindMethod(method) : nullptr;
            } else {
                // With no component type named, the first component offering the method wins. The
                // argument is checked against that one alone; a later component whose method of
                // the same name takes another kind is not tried.
                for (const auto& component : object.Components()) {
                    const TypeInfo* type = types.Of(*component);
                    if (type != nullptr && (found = type->FindMethod(method)) != nullptr) {
                        target = component.get();
                        break;
                    }
                }
            }
            if (found == nullptr) {
                reason = "no component there offers the method '" + method + "'";
                return false;
            }
            // Converted before the target and method are set, so a refused argument leaves the
            // call one that Invoke skips.
            if (!ConvertArgument(argument, found->argument, call.argument)) {
                reason = "'" + method + "' takes " + KindName(found->argument) +
                         (found->argument == ArgumentKind::Float && argument.is_number()
                              ? " within a float's range"
                              : "");
                return false;
            }
            call.target = target;
            call.method = found;
            return true;
        });
    }
}

Json FieldTraits<CallList>::Write(const CallList& value) {
    Json list = Json::array();
    for (const CallList::Call& call : value.Calls()) {
        if (call.target == nullptr || call.method == nullptr) {
            continue;
        }
        // The component's type is always written, so a target authored as a bare "#id" comes back
        // naming the component that was chosen for it.
        Json entry = {{"target", ComponentReferenceText(call.target)}, {"method", call.method->name}};
        if (!std::holds_alternative<std::monostate>(call.argument)) {
            entry["argument"] = ArgumentToJson(call.argument);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace platform
