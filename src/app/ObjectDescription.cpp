/*
 * Turns scene objects into JSON for printing. DescribeObjects chooses the objects, by path through
 * FindLoadedObject or by walking the loaded ones when no path is given, and hands each to
 * DescribeObject, which writes a header from the object and its transform and then asks the type
 * registry what its components hold. Nothing is kept between calls: each result is built in a
 * local value and returned.
 */
#include "app/ObjectDescription.h"

#include "platform/core/Behaviour.h"
#include "platform/data/FieldTraits.h"
#include "platform/engine/Engine.h"

namespace app {

// The active scene comes first: a kept object with the same path is reached only when there is no
// active scene or its Find gives nullptr.
platform::SceneObject* FindLoadedObject(platform::Engine& engine, const std::string& path) {
    platform::SceneObject* object = nullptr;
    if (platform::Scene* scene = engine.Scenes().ActiveScene()) {
        object = scene->Find(path);
    }
    return object != nullptr ? object : engine.Scenes().KeptScene().Find(path);
}

platform::Json DescribeObject(const platform::Engine& engine, const platform::SceneObject& object) {
    const platform::Transform& transform = object.GetTransform();
    platform::Json description = {
        {"path", object.Path()},
        {"tag", object.Tag()},
        {"layer", object.Layer()},
        {"active", object.ActiveSelf()},
        {"activeInHierarchy", object.ActiveInHierarchy()},
        {"position", platform::FieldTraits<platform::Vec3>::Write(transform.Position())},
        {"rotation", platform::FieldTraits<platform::Quat>::Write(transform.Rotation())},
        {"localScale", platform::FieldTraits<platform::Vec3>::Write(transform.LocalScale())},
    };
    platform::Json components = platform::Json::array();
    for (const auto& component : object.Components()) {
        // Null for a component whose type is not registered. Its entry then has no "fields" or
        // "properties", only the placeholder name and, for a Behaviour, "enabled".
        const platform::TypeInfo* type = const_cast<platform::Engine&>(engine).Types().Of(*component);
        platform::Json entry = {{"type", type != nullptr ? type->name : "(unregistered)"}};
        if (const auto* behaviour = dynamic_cast<const platform::Behaviour*>(component.get())) {
            entry["enabled"] = behaviour->Enabled();
        }
        if (type != nullptr) {
            // Both keys are set before the loops, so a registered type with no fields or
            // properties still shows two empty objects.
            entry["fields"] = platform::Json::object();
            entry["properties"] = platform::Json::object();
            for (const platform::FieldInfo* field : type->AllFields()) {
                entry["fields"][field->name] = field->write(*component);
            }
            for (const platform::PropertyInfo* property : type->AllProperties()) {
                entry["properties"][property->name] = property->read(*component);
            }
        }
        components.push_back(std::move(entry));
    }
    description["components"] = std::move(components);
    return description;
}

platform::Json DescribeObjects(platform::Engine& engine, const std::vector<std::string>& paths) {
    platform::Json result = {{"objects", platform::Json::array()}};
    if (paths.empty()) {
        engine.Scenes().ForEachLoadedObject(
            [&](platform::SceneObject& object) { result["objects"].push_back(DescribeObject(engine, object)); });
        return result;
    }
    // The output follows the order of `paths`, and a path given twice is described twice.
    for (const std::string& path : paths) {
        if (const platform::SceneObject* object = FindLoadedObject(engine, path)) {
            result["objects"].push_back(DescribeObject(engine, *object));
        } else {
            // "missing" comes into being with the first path not found, while "objects" is there
            // from the start, even if empty.
            result["missing"].push_back(path);
        }
    }
    return result;
}

}  // namespace app
