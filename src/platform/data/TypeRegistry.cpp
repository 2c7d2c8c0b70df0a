/*
 * Keeps one description per component type and answers lookups by name or by C++ type. Add indexes
 * a description once, then files it under both keys. Field lookup uses the table built there,
 * while methods, rules and full listings follow the base pointers on each call. The returned
 * pointers refer to objects the registry owns.
 */
#include "platform/data/TypeRegistry.h"

#include <stdexcept>

#include "platform/core/SceneObject.h"

namespace platform {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    const auto found = _fieldsByName.find(fieldName);
    return found != _fieldsByName.end() ? found->second : nullptr;
}

void TypeInfo::Index() {
    for (const TypeInfo* info = this; info != nullptr; info = info->base) {
        for (const FieldInfo& field : info->fields) {
            // emplace keeps the first entry, and the walk starts at the type itself. Keys and
            // values point into the `fields` vectors, so adding a field later could leave them
            // dangling.
            _fieldsByName.emplace(field.name, &field);
        }
    }
    // One level is enough because the base's list already holds its own ancestors' names: a base
    // requiring {a} and a type requiring {b} give {a, b}. The base must therefore have been
    // indexed first.
    _allRequiredFields = base != nullptr ? base->_allRequiredFields : std::vector<std::string>();
    _allRequiredFields.insert(_allRequiredFields.end(), requiredFields.begin(), requiredFields.end());
}

// The nearest type wins, so a method hides one of the same name further up the chain.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* info = this; info != nullptr; info = info->base) {
        for (const MethodInfo& method : info->methods) {
            if (method.name == methodName) {
                return &method;
            }
        }
    }
    return nullptr;
}

// Recursion puts the outermost base first. A name declared in both type and base is listed twice
// here, though FindField returns one.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> all = base != nullptr ? base->AllFields() : std::vector<const FieldInfo*>();
    for (const FieldInfo& field : fields) {
        all.push_back(&field);
    }
    return all;
}

std::vector<const PropertyInfo*> TypeInfo::AllProperties() const {
    std::vector<const PropertyInfo*> all =
        base != nullptr ? base->AllProperties() : std::vector<const PropertyInfo*>();
    for (const PropertyInfo& property : properties) {
        all.push_back(&property);
    }
    return all;
}

const FieldRule* TypeInfo::BrokenRule(const Component& component) const {
    if (const FieldRule* broken = base != nullptr ? base->BrokenRule(component) : nullptr) {
        return broken;
    }
    for (const FieldRule& rule : rules) {
        if (!rule.holds(component)) {
            return &rule;
        }
    }
    return nullptr;
}

const std::string* TypeRegistry::NameOf(const Component& component) const {
    const TypeInfo* type = Of(component);
    return type != nullptr ? &type->name : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const auto found = _byName.find(name);
    return found != _byName.end() ? found->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    const auto found = _byType.find(type);
    return found != _byType.end() ? found->second : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> all;
    for (const auto& type : _types) {
        all.push_back(type.get());
    }
    return all;
}

// The size is read again each turn, so components appended by a method are visited too.
// Unregistered types are skipped, and 0 means nothing was called.
int TypeRegistry::InvokeOnObject(SceneObject& object, std::string_view method, const MethodArgument& argument) const {
    int called = 0;
    // By index: a method may add components to the object.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component& component = *object.Components()[i];
        const TypeInfo* type = Of(component);
        const MethodInfo* info = type != nullptr ? type->FindMethod(method) : nullptr;
        if (info != nullptr) {
            info->invoke(component, argument);
            ++called;
        }
    }
    return called;
}

// Both keys are checked before anything is stored, so a clash leaves the registry unchanged.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // Registration runs once at start-up from code; a clash is a programming error.
    if (_byName.contains(info->name) || _byType.contains(info->type)) {
        throw std::logic_error("component type registered twice: " + info->name);
    }
    // Taken before `info` is moved from; the move transfers ownership but not the object, so this
    // reference and both maps' pointers stay valid.
    TypeInfo& added = *info;
    added.Index();
    _byName.emplace(added.name, &added);
    _byType.emplace(added.type, &added);
    _types.push_back(std::move(info));
    return added;
}

}  // namespace platform
