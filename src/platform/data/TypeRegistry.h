#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentNaming.h"
#include "platform/data/FieldTraits.h"
#include "platform/data/JsonReader.h"
#include "platform/data/LoadContext.h"
#include "platform/data/StringHash.h"

namespace platform {

// The fixed argument an authored call (a click action, an animation event) hands to its method.
using MethodArgument = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgumentKind { None, Bool, Int, Float, String };

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&)> write;
};

// A condition between fields that no one field's range expresses (a camera's near plane below its far
// plane), checked once a component's authored fields are read; `reason` is reported when it fails.
struct FieldRule {
    std::string reason;
    std::function<bool(const Component&)> holds;
};

// A read-only value printed by `inspect` beside the authored fields (a body's velocity).
struct PropertyInfo {
    std::string name;
    std::function<Json(const Component&)> read;
};

struct MethodInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    std::function<void(Component&, const MethodArgument&)> invoke;
};

// What the registry knows of one component type: how to make it, its authored fields, its printed
// properties and the methods authored calls may name. Fields and methods of the base type count too.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;
    std::vector<FieldRule> rules;
    // Fields, own or the base type's, that a file must set to a value other than null: references
    // without which the component cannot do its work.
    std::vector<std::string> requiredFields;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsInstance(const Component& component) const { return isInstance(component); }
    // Every field, the base type's first.
    std::vector<const FieldInfo*> AllFields() const;
    std::vector<const PropertyInfo*> AllProperties() const;
    // The first rule, the base type's first, that the component breaks; nullptr when it keeps all.
    const FieldRule* BrokenRule(const Component& component) const;
    // Every required field, the base type's first.
    const std::vector<std::string>& AllRequiredFields() const { return _allRequiredFields; }

private:
    friend class TypeRegistry;
    // Filled once the type is registered, its own and its base types' fields final: scene loading
    // looks up every authored key, so a field is found by a hash of its name, not by comparing it
    // with each field of the type and its bases. A name given twice finds the field FindField met
    // first on its walk (the type's own before its base's).
    void Index();

    std::unordered_map<std::string_view, const FieldInfo*, StringHash, std::equal_to<>> _fieldsByName;
    std::vector<std::string> _allRequiredFields;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    // An authored field; `member` may belong to a base class of T.
    template <class C, class M>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string name, M C::*member) {
        _info.fields.push_back(FieldInfo{
            std::move(name),
            [member](Component& component, const Json& value, LoadContext& context) {
                FieldTraits<M>::Read(value, static_cast<T&>(component).*member, context);
            },
            [member](const Component& component) {
                return FieldTraits<M>::Write(static_cast<const T&>(component).*member);
            }});
        return *this;
    }

    // An authored field whose every number must lie in `range`; an authored value outside it is
    // refused and the field keeps its default.
    template <class C, class M>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(std::string name, M C::*member, NumberRange range) {
        Field(std::move(name), member);
        auto read = std::move(_info.fields.back().read);
        _info.fields.back().read = [read = std::move(read), range](Component& component, const Json& value,
                                                                   LoadContext& context) {
            if (CheckNumbers(value, range, context)) {
                read(component, value, context);
            }
        };
        return *this;
    }

    TypeBuilder& Rule(std::string reason, bool (*holds)(const T&)) {
        _info.rules.push_back(FieldRule{std::move(reason), [holds](const Component& component) {
                                            return holds(static_cast<const T&>(component));
                                        }});
        return *this;
    }

    // Marks an authored field, own or the base type's, as one that every file must set: a component
    // whose data lacks it, or sets it to null, is refused with the field's name.
    TypeBuilder& Required(std::string fieldName) {
        _info.requiredFields.push_back(std::move(fieldName));
        return *this;
    }

    template <class C, class R>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Property(std::string name, R (C::*getter)() const) {
        _info.properties.push_back(PropertyInfo{std::move(name), [getter](const Component& component) {
                                                    return FieldTraits<std::decay_t<R>>::Write(
                                                        (static_cast<const T&>(component).*getter)());
                                                }});
        return *this;
    }

    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(std::string name, void (C::*method)()) {
        _info.methods.push_back(MethodInfo{std::move(name), ArgumentKind::None,
                                           [method](Component& component, const MethodArgument&) {
                                               (static_cast<T&>(component).*method)();
                                           }});
        return *this;
    }

    template <class C, class A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(std::string name, void (C::*method)(A)) {
        using Argument = std::decay_t<A>;
        _info.methods.push_back(MethodInfo{std::move(name), KindOf<Argument>(),
                                           [method](Component& component, const MethodArgument& argument) {
                                               (static_cast<T&>(component).*method)(Convert<Argument>(argument));
                                           }});
        return *this;
    }

private:
    template <class A>
    static constexpr ArgumentKind KindOf() {
        if constexpr (std::is_same_v<A, bool>) {
            return ArgumentKind::Bool;
        } else if constexpr (std::is_integral_v<A>) {
            return ArgumentKind::Int;
        } else if constexpr (std::is_floating_point_v<A>) {
            return ArgumentKind::Float;
        } else {
            static_assert(std::is_same_v<A, std::string>, "an authored call takes bool, int, float or string");
            return ArgumentKind::String;
        }
    }

    // Arguments are checked against the kind when the call list is loaded; numbers convert freely.
    template <class A>
    static A Convert(const MethodArgument& argument) {
        if constexpr (std::is_same_v<A, std::string>) {
            const auto* text = std::get_if<std::string>(&argument);
            return text != nullptr ? *text : std::string();
        } else {
            if (const auto* i = std::get_if<int>(&argument)) {
                return static_cast<A>(*i);
            }
            if (const auto* f = std::get_if<float>(&argument)) {
                return FromFloat<A>(*f);
            }
            if (const auto* b = std::get_if<bool>(&argument)) {
                return static_cast<A>(*b);
            }
            return A{};
        }
    }

    // A float handed to a whole-number method (an animation event's 3e38 for an int) is clamped to the
    // integer's range: beyond it the conversion is undefined.
    template <class A>
    static A FromFloat(float value) {
        if constexpr (std::is_integral_v<A> && !std::is_same_v<A, bool>) {
            if (!(value >= static_cast<float>(std::numeric_limits<A>::min()))) {
                return std::numeric_limits<A>::min();
            }
            if (value >= static_cast<float>(std::numeric_limits<A>::max())) {
                return std::numeric_limits<A>::max();
            }
        }
        return static_cast<A>(value);
    }

    TypeInfo& _info;
};

// Every component type registers here once, with its authored fields and callable methods. The one
// registry loads scenes, copies templates, validates files and prints state.
class TypeRegistry : public ComponentNaming {
public:
    // T::Reflect(TypeBuilder<T>&), when T declares it, lists the fields and methods. Base, when
    // given, must be registered first; its fields and methods count for T too.
    template <class T, class Base = void>
    TypeInfo& Register(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>);
            info->base = Find(std::type_index(typeid(Base)));
        }
        if constexpr (!std::is_abstract_v<T>) {
            info->create = [] { return MakeComponent<T>(); };
        }
        info->isInstance = [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; };
        TypeBuilder<T> builder(*info);
        if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
            T::Reflect(builder);
        }
        return Add(std::move(info));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // The registered type of a component (its dynamic type), or nullptr.
    const TypeInfo* Of(const Component& component) const { return Find(std::type_index(typeid(component))); }
    const std::string* NameOf(const Component& component) const override;
    std::vector<const TypeInfo*> All() const;

    // Calls the named method on every component of the object whose type offers it. Returns how many
    // were called.
    int InvokeOnObject(SceneObject& object, std::string_view method, const MethodArgument& argument) const;

private:
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> _types;
    // Hashed: every authored component and every typed reference looks its type up by name, and
    // every override and printed name by the component's dynamic type.
    std::unordered_map<std::string, const TypeInfo*, StringHash, std::equal_to<>> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
};

}  // namespace platform
