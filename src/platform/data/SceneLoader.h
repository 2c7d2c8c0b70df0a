#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/LoadContext.h"
#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"

namespace platform {

class AssetLibrary;
class Scene;
class SceneObject;
class Template;
class Transform;
class TypeRegistry;
struct TypeInfo;
class Component;

// Builds object trees from authored data: scene files and copies of templates.
//
// An object: {"id", "name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type", "enabled", field: value…}], "children": [objects]}.
// A placed template: {"template": "templates/X.json", the same header keys as overrides,
// "overrides": {"Child/Path": {header keys}, "Child/Path:Type": {fields}}, "children": [...]}.
//
// Any error refuses the whole load; the objects built so far stay inactive in the scene being
// built, which the caller then discards (a scene) or keeps switched off (a run-time copy).
class SceneLoader {
public:
    // Templates placing templates deeper than this are refused.
    static constexpr int MaxTemplateDepth = 16;
    // Objects below objects deeper than this are refused: building and running a tree recurses.
    static constexpr int MaxObjectDepth = 256;

    SceneLoader(TypeRegistry& types, AssetLibrary& assets) : _types(types), _assets(assets) {}

    bool BuildScene(const Json& document, const std::string& file, Scene& scene, LoadErrors& errors);
    // The copy's root (nullptr when not even the root could be made); the copy is sound only when
    // no error was added.
    SceneObject* BuildTemplate(const Template& source, Scene& scene, Transform* parent, LoadErrors& errors);

private:
    SceneObject* BuildObject(const Json& data, Scene& scene, Transform* parent, LoadContext& context, int depth);
    // `name` is the placement's "template" member.
    SceneObject* PlaceTemplate(const Json& data, const Json& name, Scene& scene, Transform* parent,
                               LoadContext& context, int depth);
    std::shared_ptr<const Template> FindPlacedTemplate(const Json& name, LoadContext& context, int depth);
    // Builds a copy of the template's root in the context's current file and id scope.
    SceneObject* BuildCopy(const Template& source, Scene& scene, Transform* parent, LoadContext& context,
                           int depth);
    void ApplyHeader(const Json& data, SceneObject& object, LoadContext& context) const;
    void RegisterId(const Json& data, SceneObject& object, LoadContext& context) const;
    void BuildComponents(const Json& list, SceneObject& object, LoadContext& context) const;
    void ReadFields(const Json& data, const TypeInfo& type, Component& component, LoadContext& context) const;
    // Reports the first rule between the component's fields that its authored values break.
    void CheckRules(const TypeInfo& type, const Component& component, LoadContext& context) const;
    // A component's own data must set each required field; an override may not clear one.
    void CheckRequired(const Json& data, const TypeInfo& type, LoadContext& context) const;
    void CheckRequiredKept(const Json& overrides, const TypeInfo& type, LoadContext& context) const;
    void BuildChildren(const Json& data, Scene& scene, SceneObject& parent, LoadContext& context, int depth);
    void BuildList(const Json& objects, Scene& scene, SceneObject& parent, LoadContext& context, int depth);
    void AttachObjects(const Json& attach, Scene& scene, SceneObject& root, LoadContext& context, int depth);
    void ApplyOverrides(const Json& overrides, SceneObject& root, LoadContext& context) const;

    TypeRegistry& _types;
    AssetLibrary& _assets;
    // The templates being copied, outermost first: one that appears again places itself.
    std::vector<std::string> _copying;
};

}  // namespace platform
