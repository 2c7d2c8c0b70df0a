/*
 * Builds scene objects from JSON, depth first: an object is created below its parent, or copied
 * from a template, then given its header, id and components or overrides, and last its children.
 * Errors are collected while building goes on with the next item where it can, so a failed load
 * may leave part of its objects in the scene. References are deferred and bound once their targets
 * can exist: at the end of a template copy for its own, at the end of the scene for the rest. The
 * templates being copied are kept on the stack _copying, which stops a template from placing
 * itself.
 */
#include "platform/data/SceneLoader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/data/FieldTraits.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Template.h"
#include "platform/data/TypeRegistry.h"

namespace platform {

namespace {

// A new header key needs a value here, an entry in HeaderKeys and a case in ApplyHeader, and also
// a place in the key lists that BuildObject and PlaceTemplate pass to CheckKeys.
enum class HeaderKey { Name, Tag, Layer, Active, Position, Rotation, Scale };

constexpr std::array<std::pair<std::string_view, HeaderKey>, 7> HeaderKeys = {{{"name", HeaderKey::Name},
                                                                               {"tag", HeaderKey::Tag},
                                                                               {"layer", HeaderKey::Layer},
                                                                               {"active", HeaderKey::Active},
                                                                               {"position", HeaderKey::Position},
                                                                               {"rotation", HeaderKey::Rotation},
                                                                               {"scale", HeaderKey::Scale}}};

// Which header key an object's key is, found once: every object's every key is asked.
std::optional<HeaderKey> HeaderKeyOf(std::string_view key) {
    for (const auto& [name, header] : HeaderKeys) {
        if (name == key) {
            return header;
        }
    }
    return std::nullopt;
}

bool IsHeaderKey(std::string_view key) { return HeaderKeyOf(key).has_value(); }

// The member `key` of an object, or nullptr: one lookup where contains() and [] take two.
const Json* Member(const Json& data, std::string_view key) {
    const auto found = data.find(key);
    return found != data.end() ? &*found : nullptr;
}

bool RequireObject(const Json& data, std::string_view what, LoadContext& context) {
    if (!data.is_object()) {
        context.Error("expected " + std::string(what) + " (a JSON object), found " + DescribeJsonType(data));
        return false;
    }
    return true;
}

}  // namespace

// The result compares error counts because the list may already hold errors from earlier work.
// Objects built before or after an error stay in the scene even when the result is false.
bool SceneLoader::BuildScene(const Json& document, const std::string& file, Scene& scene, LoadErrors& errors) {
    const std::size_t errorsBefore = errors.Count();
    LoadContext context(_types, _assets, file, errors);
    if (!RequireObject(document, "a scene", context)) {
        return false;
    }
    // The result is not used: a stray key is reported, yet the objects are still built so that
    // their errors show up in the same run.
    CheckKeys(document, {}, {"name", "objects"}, context);
    if (document.contains("name") && !document["name"].is_string()) {
        auto step = context.Enter("name");
        context.Error("expected a string");
    }
    if (!document.contains("objects") || !document["objects"].is_array()) {
        context.Error("a scene has an \"objects\" list");
        return false;
    }
    const Json& objects = document["objects"];
    auto step = context.Enter("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto item = context.Enter(i);
        BuildObject(objects[i], scene, nullptr, context, 0);
    }
    // Every listed object has been visited by now, so a reference may name an object that stands
    // later in the file. References inside template copies were already bound by BuildCopy; the
    // ones left belong to the scene file, placements and their overrides included.
    context.ResolveReferences();
    return errors.Count() == errorsBefore;
}

SceneObject* SceneLoader::BuildTemplate(const Template& source, Scene& scene, Transform* parent, LoadErrors& errors) {
    // The context opens on the template's own file with a fresh scope, so no FileStep is needed.
    // Depth starts at 1 because this template already counts as one level of nesting.
    LoadContext context(_types, _assets, source.AssetName(), errors);
    return BuildCopy(source, scene, parent, context, 1);
}

SceneObject* SceneLoader::BuildCopy(const Template& source, Scene& scene, Transform* parent,
                                    LoadContext& context, int depth) {
    // Entered so that places inside the copy read "/root/...", as they stand in the template's
    // file.
    auto step = context.Enter("root");
    // With 4 references of the outer file pending and 3 added by this copy, the mark is 4: numbers
    // 4 to 6 are resolved and the outer 4 keep waiting. Copies nested in this one have already
    // resolved and removed theirs.
    const std::size_t firstReference = context.PendingReferences();
    _copying.push_back(source.AssetName());
    SceneObject* root = BuildObject(source.Root(), scene, parent, context, depth);
    _copying.pop_back();
    // The copy is complete: its own references resolve now, before the placement's overrides
    // replace the fields they fill (a list of references may be reallocated by an override).
    context.ResolveReferences(firstReference);
    return root;
}

// Gives null, after reporting, when the data is no object, the nesting is too deep or a template
// cannot be placed. An error in a header, an id or a component does not stop the build and still
// gives the object.
SceneObject* SceneLoader::BuildObject(const Json& data, Scene& scene, Transform* parent, LoadContext& context,
                                      int depth) {
    if (!RequireObject(data, "an object", context)) {
        return nullptr;
    }
    // Counts this object's own level: 1 without a parent, 2 below a top-level object. Walking the
    // real parents, rather than the JSON nesting, also counts the levels above a template copy.
    // The walk ends once the limit is passed.
    int level = 1;
    for (const Transform* above = parent; above != nullptr && level <= MaxObjectDepth;
         above = above->Parent()) {
        ++level;
    }
    if (level > MaxObjectDepth) {
        context.Error("objects nest more than " + std::to_string(MaxObjectDepth) + " deep");
        return nullptr;
    }
    // A placement takes its content from the template and accepts other keys, so it leaves here
    // before the plain key check. A template's own root may be a placement too, which is how
    // copies nest.
    if (const Json* name = Member(data, "template")) {
        return PlaceTemplate(data, *name, scene, parent, context, depth);
    }
    CheckKeys(
        data, {},
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        context);
    SceneObject& object = scene.CreateObject("Object", parent);
    ApplyHeader(data, object, context);
    RegisterId(data, object, context);
    if (const Json* components = Member(data, "components")) {
        auto step = context.Enter("components");
        BuildComponents(*components, object, context);
    }
    BuildChildren(data, scene, object, context, depth);
    return &object;
}

// Works from the inside out: the copy is completed first, then the placement's header, id,
// overrides, attached objects and children are laid over it. What the placement sets thus wins
// over what the template set.
SceneObject* SceneLoader::PlaceTemplate(const Json& data, const Json& name, Scene& scene, Transform* parent,
                                        LoadContext& context, int depth) {
    // There is no "components" here: a placement changes the copy's components through
    // "overrides".
    CheckKeys(
        data, {"template"},
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides", "attach",
         "children"},
        context);
    const auto source = FindPlacedTemplate(name, context, depth);
    if (source == nullptr) {
        return nullptr;
    }
    SceneObject* root = nullptr;
    {
        // The copy's own ids and references are local to it.
        LoadContext::FileStep file(context, source->AssetName(), std::make_shared<IdScope>());
        // Depth grows only here, on entering a template. Children and attached objects pass it on
        // unchanged, since their nesting is limited by MaxObjectDepth instead.
        root = BuildCopy(*source, scene, parent, context, depth + 1);
    }
    if (root == nullptr) {
        return nullptr;
    }
    // File, path and scope are again those of the placing file. Its id for the root is registered
    // there, so "#id/Child" written in that file reaches into the copy, and errors point at the
    // placement.
    ApplyHeader(data, *root, context);
    RegisterId(data, *root, context);
    // Overrides run before anything is attached or added, so their paths are looked up among the
    // copy's own objects.
    if (const Json* overrides = Member(data, "overrides")) {
        auto step = context.Enter("overrides");
        ApplyOverrides(*overrides, *root, context);
    }
    if (const Json* attach = Member(data, "attach")) {
        auto step = context.Enter("attach");
        AttachObjects(*attach, scene, *root, context, depth);
    }
    BuildChildren(data, scene, *root, context, depth);
    return root;
}

std::shared_ptr<const Template> SceneLoader::FindPlacedTemplate(const Json& name, LoadContext& context,
                                                                int depth) {
    auto step = context.Enter("template");
    if (!name.is_string()) {
        context.Error("expected the path of a template, found " + DescribeJsonType(name));
        return nullptr;
    }
    const std::string path = name.get<std::string>();
    // If A places B and B places A, _copying holds A and B when A comes up again, and the message
    // reads "A -> B -> A". Without this check such a pair would be copied over and over until a
    // depth limit stopped it.
    if (std::find(_copying.begin(), _copying.end(), path) != _copying.end()) {
        std::string chain;
        for (const std::string& outer : _copying) {
            chain += outer + " -> ";
        }
        context.Error("template '" + path + "' places itself: " + chain + path);
        return nullptr;
    }
    // A scene places its templates at depth 0, so exactly MaxTemplateDepth templates can nest
    // inside one another.
    if (depth >= MaxTemplateDepth) {
        context.Error("templates nest more than " + std::to_string(MaxTemplateDepth) + " deep");
        return nullptr;
    }
    LoadErrors templateErrors;
    auto source = _assets.Load<Template>(path, templateErrors);
    context.Errors().Append(templateErrors);
    if (source == nullptr) {
        // Added beside the errors from loading, so that the list also shows which placement asked
        // for the template.
        context.Error("cannot load template '" + path + "'");
    }
    return source;
}

// Sets just the header keys that are present, which lets it serve new objects, placements and
// overrides alike. The locals start from the object's current values because a failed read leaves
// its target alone; the setter then writes the old value back. Other keys are skipped here, and
// reporting them is the caller's task.
void SceneLoader::ApplyHeader(const Json& data, SceneObject& object, LoadContext& context) const {
    Transform& transform = object.GetTransform();
    for (const auto& [key, value] : data.items()) {
        const std::optional<HeaderKey> header = HeaderKeyOf(key);
        if (!header) {
            continue;
        }
        auto step = context.Enter(key);
        switch (*header) {
            case HeaderKey::Name: {
                std::string name = object.Name();
                FieldTraits<std::string>::Read(value, name, context);
                object.SetName(name);
                break;
            }
            case HeaderKey::Tag: {
                std::string tag = object.Tag();
                FieldTraits<std::string>::Read(value, tag, context);
                object.SetTag(tag);
                break;
            }
            case HeaderKey::Layer: {
                int layer = object.Layer();
                FieldTraits<int>::Read(value, layer, context);
                // FieldTraits<int> only checks that the number fits an int. A layer of 32 is
                // refused here and the object keeps the layer it had.
                if (layer < 0 || layer > 31) {
                    context.Error("a layer is a number from 0 to 31");
                } else {
                    object.SetLayer(layer);
                }
                break;
            }
            case HeaderKey::Active: {
                bool active = object.ActiveSelf();
                FieldTraits<bool>::Read(value, active, context);
                object.SetActive(active);
                break;
            }
            case HeaderKey::Position: {
                Vec3 position = transform.LocalPosition();
                // A position of [0, 2000000, 0] is reported at its index 1 and the read is
                // skipped, so the old position stays whole. Wrong types pass this check and are
                // reported by the read.
                if (CheckNumbers(value, PlacementRange, context)) {
                    FieldTraits<Vec3>::Read(value, position, context);
                }
                transform.SetLocalPosition(position);
                break;
            }
            case HeaderKey::Rotation: {
                Quat rotation = transform.LocalRotation();
                FieldTraits<Quat>::Read(value, rotation, context);
                transform.SetLocalRotation(rotation);
                break;
            }
            case HeaderKey::Scale: {
                Vec3 scale = transform.LocalScale();
                if (CheckNumbers(value, PlacementRange, context)) {
                    FieldTraits<Vec3>::Read(value, scale, context);
                }
                transform.SetLocalScale(scale);
                break;
            }
        }
    }
}

// Ids go into the scope in force: the file's own, or that of the template copy being built. The
// scope keeps a plain pointer, so the object must outlive the resolving of references.
void SceneLoader::RegisterId(const Json& data, SceneObject& object, LoadContext& context) const {
    const Json* member = Member(data, "id");
    if (member == nullptr) {
        return;
    }
    auto step = context.Enter("id");
    const Json& id = *member;
    // LoadContext::Resolve splits a reference at '/' and ':', so an id "a/b" would be taken for
    // the child "b" of an object "a".
    if (!id.is_string() || id.get<std::string>().empty() ||
        id.get<std::string>().find_first_of("#/:") != std::string::npos) {
        context.Error("an id is a non-empty string without '#', '/' or ':'");
        return;
    }
    // On a duplicate, emplace keeps the first entry, so references still lead to the object that
    // registered the id first.
    if (!context.Scope().objects.emplace(id.get<std::string>(), &object).second) {
        context.Error("the id '" + id.get<std::string>() + "' is used twice in this file");
    }
}

void SceneLoader::BuildComponents(const Json& list, SceneObject& object, LoadContext& context) const {
    if (!list.is_array()) {
        context.Error("expected a list of components, found " + DescribeJsonType(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto item = context.Enter(i);
        const Json& data = list[i];
        if (!RequireObject(data, "a component", context)) {
            continue;
        }
        const Json* typeMember = Member(data, "type");
        if (typeMember == nullptr || !typeMember->is_string()) {
            context.Error("a component names its \"type\"");
            continue;
        }
        const std::string& typeName = typeMember->get_ref<const std::string&>();
        const TypeInfo* type = _types.Find(typeName);
        // A registered type without a create function counts as abstract. It can still be named in
        // references and overrides, which only look for instances.
        if (type == nullptr || !type->create) {
            auto step = context.Enter("type");
            context.Error(type == nullptr ? "unknown component type '" + typeName + "'"
                                          : "'" + typeName + "' is abstract; name one of its kinds");
            continue;
        }
        // Attached before its fields are read, and kept even when they fail. A deferred reference
        // holds the address of the field it will fill, so the component has to stay in place until
        // references are resolved.
        Component& component = object.Attach(type->create(), &type->name);
        ReadFields(data, *type, component, context);
        CheckRequired(data, *type, context);
        // Rules judge the finished values, so they run after the fields are read. Fields that
        // refer to objects or components in the file are not bound yet at this point.
        CheckRules(*type, component, context);
    }
}

void SceneLoader::ReadFields(const Json& data, const TypeInfo& type, Component& component,
                             LoadContext& context) const {
    // Driven by the keys in the data, so a field that is not mentioned keeps the value it has: its
    // default on a new component, the template's value under an override.
    for (const auto& [key, value] : data.items()) {
        if (key == "type") {
            continue;
        }
        auto step = context.Enter(key);
        // Handled ahead of the field lookup, so a registered field called "enabled" would not be
        // reached. Components that are not a Behaviour refuse the key.
        if (key == "enabled") {
            auto* behaviour = dynamic_cast<Behaviour*>(&component);
            if (behaviour == nullptr) {
                context.Error("'" + type.name + "' has no enabled flag");
                continue;
            }
            bool enabled = behaviour->Enabled();
            FieldTraits<bool>::Read(value, enabled, context);
            behaviour->SetEnabled(enabled);
            continue;
        }
        const FieldInfo* field = type.FindField(key);
        if (field == nullptr) {
            context.Error("'" + type.name + "' has no authored field '" + key + "'");
            continue;
        }
        field->read(component, value, context);
    }
}

void SceneLoader::CheckRules(const TypeInfo& type, const Component& component, LoadContext& context) const {
    // Reports the one rule that BrokenRule hands back, even if the component breaks several.
    if (const FieldRule* broken = type.BrokenRule(component)) {
        context.Error("'" + type.name + "': " + broken->reason);
    }
}

void SceneLoader::CheckRequired(const Json& data, const TypeInfo& type, LoadContext& context) const {
    for (const std::string& field : type.AllRequiredFields()) {
        // Looks at the JSON rather than at the component, because a reference field is still
        // unbound here and would seem empty. An explicit null counts as missing.
        const Json* value = Member(data, field);
        if (value == nullptr || value->is_null()) {
            context.Error("'" + type.name + "' needs its field '" + field + "'");
        }
    }
}

// The counterpart of CheckRequired for overrides. Leaving out a required field is fine, since the
// template has supplied it; only a null, which would clear it, is reported.
void SceneLoader::CheckRequiredKept(const Json& overrides, const TypeInfo& type, LoadContext& context) const {
    for (const std::string& field : type.AllRequiredFields()) {
        const Json* value = Member(overrides, field);
        if (value != nullptr && value->is_null()) {
            auto step = context.Enter(field);
            context.Error("'" + type.name + "' needs its field '" + field + "'; an override cannot clear it");
        }
    }
}

void SceneLoader::BuildChildren(const Json& data, Scene& scene, SceneObject& parent, LoadContext& context,
                                int depth) {
    const Json* children = Member(data, "children");
    if (children == nullptr) {
        return;
    }
    auto step = context.Enter("children");
    BuildList(*children, scene, parent, context, depth);
}

void SceneLoader::BuildList(const Json& objects, Scene& scene, SceneObject& parent, LoadContext& context,
                            int depth) {
    if (!objects.is_array()) {
        context.Error("expected a list of objects, found " + DescribeJsonType(objects));
        return;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto item = context.Enter(i);
        // The result is not needed: a refused object has been reported, and the ones after it are
        // still built.
        BuildObject(objects[i], scene, &parent.GetTransform(), context, depth);
    }
}

// A placement's children hang below the copy's root; attached objects hang below an object deeper in
// the copy (an accessory on a bone), built like children: the placement's ids reach them.
void SceneLoader::AttachObjects(const Json& attach, Scene& scene, SceneObject& root, LoadContext& context,
                                int depth) {
    if (!RequireObject(attach, "lists of objects keyed by \"Child/Path\"", context)) {
        return;
    }
    for (const auto& [path, objects] : attach.items()) {
        // A path such as "Rig/Hand" is a single JSON key, so it is one step of the pointer, with
        // its slash escaped in messages.
        auto step = context.Enter(path);
        // An empty path stands for the copy's root itself; other paths are looked up from that
        // root.
        Transform* target = path.empty() ? &root.GetTransform() : root.GetTransform().Find(path);
        if (target == nullptr) {
            context.Error("the template has no object '" + path + "'");
            continue;
        }
        BuildList(objects, scene, target->Object(), context, depth);
    }
}

void SceneLoader::ApplyOverrides(const Json& overrides, SceneObject& root, LoadContext& context) const {
    if (!RequireObject(overrides, "overrides keyed by \"Child/Path\" or \"Child/Path:Type\"", context)) {
        return;
    }
    for (const auto& [key, values] : overrides.items()) {
        auto step = context.Enter(key);
        // "Rig/Hand:Light" gives the path "Rig/Hand" and the type "Light"; ":Light" means a
        // component on the root. Without a colon, substr takes the whole key as the path and the
        // values are header keys.
        const std::size_t colon = key.find(':');
        const std::string path = key.substr(0, colon);
        Transform* target = path.empty() ? &root.GetTransform() : root.GetTransform().Find(path);
        if (target == nullptr) {
            context.Error("the template has no object '" + path + "'");
            continue;
        }
        if (!RequireObject(values, "the values to override", context)) {
            continue;
        }
        SceneObject& object = target->Object();
        if (colon == std::string::npos) {
            for (const auto& [header, value] : values.items()) {
                // Reported here because ApplyHeader skips keys it does not know. The header keys
                // beside a stray one are still applied.
                if (!IsHeaderKey(header)) {
                    auto inner = context.Enter(header);
                    context.Error("an object override sets only name, tag, layer, active, position, rotation, scale");
                }
            }
            ApplyHeader(values, object, context);
            continue;
        }
        const std::string typeName = key.substr(colon + 1);
        const TypeInfo* type = _types.Find(typeName);
        Component* component = nullptr;
        if (type != nullptr) {
            // Picks the first instance in component order, as references do, so further components
            // of the same type cannot be overridden. An unknown type name leaves component null
            // and ends in the same message as a missing component.
            for (const auto& candidate : object.Components()) {
                if (type->IsInstance(*candidate)) {
                    component = candidate.get();
                    break;
                }
            }
        }
        if (component == nullptr) {
            context.Error("the template's object '" + object.Path() + "' has no " + typeName);
            continue;
        }
        if (values.contains("type")) {
            auto inner = context.Enter("type");
            context.Error("an override cannot change a component's type");
            continue;
        }
        // The key may name a base type while the component is one of its kinds. Its own type is
        // preferred, so that the fields, required fields and rules of that kind apply; the named
        // type serves when the registry has no entry for it.
        const TypeInfo* concrete = _types.Of(*component);
        // The template's own references were bound in BuildCopy, so they cannot later overwrite
        // what is set here. A reference given in an override is deferred in the placing file's
        // scope and names that file's ids.
        ReadFields(values, concrete != nullptr ? *concrete : *type, *component, context);
        CheckRequiredKept(values, concrete != nullptr ? *concrete : *type, context);
        // Checked again on the merged result: values that are fine one by one can break a rule
        // together with those kept from the template.
        CheckRules(concrete != nullptr ? *concrete : *type, *component, context);
    }
}

}  // namespace platform
