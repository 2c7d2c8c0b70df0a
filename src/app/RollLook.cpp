#include "app/RollLook.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameEngine.h"
#include "app/OptionParser.h"
#include "app/Options.h"
#include "characters/CharacterCustomizer.h"
#include "characters/CustomizeElement.h"
#include "characters/CustomizeHair.h"
#include "characters/CustomizeWeapon.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "weapons/FiringSystem.h"

namespace app {

const char* const RollLookHelp =
    R"(usage: stillshot roll-look SCENE [--seed N] [--assets DIR] [OBJECT PATH...]

Loads the scene file, rolls a random look (hair style, accessory, hand weapon with its animation set,
skin with its face) for every character customizer in it, or for those on the named objects, with
random numbers seeded by N (default 0), and stores the look in the file as authored data: the
parts' active flags, the animation set, the body and face renderers' meshes and materials, the
shown hair's colours (as its renderer's "_colors"), and the chosen weapon's firing system (named
from the nearest object with an id), as overrides for characters placed from a template. Everything
else in the file stays as it was. The file is replaced whole or not at all.
)";

namespace {

using OrderedJson = nlohmann::ordered_json;

// Where an object of the loaded scene is authored: its own object entry, or the template placement
// it lies in with its path below the placement's root ("" for the root itself).
struct AuthoredPlace {
    OrderedJson* entry = nullptr;
    std::optional<std::string> placedPath;
};

// Objects are built in file order: the scene's first roots are the file's objects, and the children
// of an object entry are its "children" in order. Below a placement, the template decides, so the
// place is the placement and the path below it.
AuthoredPlace Locate(platform::SceneObject& object, OrderedJson& document) {
    std::vector<platform::SceneObject*> chain;
    for (platform::Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
        chain.insert(chain.begin(), &at->Object());
    }
    const std::vector<platform::SceneObject*> roots = object.GetScene().Roots();
    std::size_t index = 0;
    while (index < roots.size() && roots[index] != chain.front()) {
        ++index;
    }
    OrderedJson& objects = document["objects"];
    if (index >= objects.size()) {
        return {};
    }
    OrderedJson* entry = &objects[index];
    for (std::size_t depth = 1; depth <= chain.size(); ++depth) {
        if (entry->contains("template")) {
            std::string below;
            for (std::size_t rest = depth; rest < chain.size(); ++rest) {
                below += (below.empty() ? "" : "/") + chain[rest]->Name();
            }
            return {entry, below};
        }
        if (depth == chain.size()) {
            return {entry, std::nullopt};
        }
        const auto& siblings = chain[depth - 1]->GetTransform().Children();
        std::size_t child = 0;
        while (child < siblings.size() && &siblings[child]->Object() != chain[depth]) {
            ++child;
        }
        if (!entry->contains("children") || child >= (*entry)["children"].size()) {
            return {};
        }
        entry = &(*entry)["children"][child];
    }
    return {};
}

class LookWriter {
public:
    LookWriter(platform::Engine& engine, OrderedJson& document) : _engine(engine), _document(document) {}

    // Stores the field as the given value, in place of whatever the file had there.
    void Value(platform::Component& component, const std::string& field, const OrderedJson& value) {
        Store(component, field, value);
    }

    void Active(platform::SceneObject& object) {
        const AuthoredPlace place = Locate(object, _document);
        if (place.entry == nullptr) {
            return;
        }
        if (place.placedPath && !place.placedPath->empty()) {
            (*place.entry)["overrides"][*place.placedPath]["active"] = object.ActiveSelf();
        } else {
            (*place.entry)["active"] = object.ActiveSelf();
        }
    }

    // Stores the component's field as the registry prints it (values and asset paths; the registry
    // prints references as scene paths, which a file cannot read back, so they go through Reference).
    void Field(platform::Component& component, const std::string& field) {
        const platform::TypeInfo* type = _engine.Types().Of(component);
        const platform::FieldInfo* info = type != nullptr ? type->FindField(field) : nullptr;
        if (info != nullptr) {
            Store(component, field, OrderedJson::parse(info->write(component).dump()));
        }
    }

    // Stores a reference to `target` in the component's field as the file writes one: "#id/Path:Type"
    // from the nearest object of the file, up the target's chain, that has an id. False when none has.
    bool Reference(platform::Component& component, const std::string& field,
                   const platform::Component& target) {
        const std::optional<std::string> text = ReferenceText(target);
        if (!text) {
            return false;
        }
        Store(component, field, OrderedJson(*text));
        return true;
    }

private:
    std::optional<std::string> ReferenceText(const platform::Component& target) {
        std::optional<std::string> reference;
        std::string below;
        for (platform::Transform* at = &target.GetTransform(); at != nullptr; at = at->Parent()) {
            const AuthoredPlace place = Locate(at->Object(), _document);
            const bool ownEntry = place.entry != nullptr && (!place.placedPath || place.placedPath->empty());
            if (ownEntry && place.entry->contains("id") && (*place.entry)["id"].is_string()) {
                reference = "#" + (*place.entry)["id"].get<std::string>() + below;
                break;
            }
            below = "/" + at->Object().Name() + below;
        }
        if (!reference) {
            return std::nullopt;
        }
        return *reference + ":" + target.TypeName();
    }

    void Store(platform::Component& component, const std::string& field, const OrderedJson& value) {
        const platform::TypeInfo* type = _engine.Types().Of(component);
        const AuthoredPlace place = Locate(component.Object(), _document);
        if (type == nullptr || place.entry == nullptr) {
            return;
        }
        if (place.placedPath) {
            (*place.entry)["overrides"][*place.placedPath + ":" + type->name][field] = value;
            return;
        }
        for (OrderedJson& entry : (*place.entry)["components"]) {
            if (entry.value("type", "") == type->name) {
                entry[field] = value;
                return;
            }
        }
    }

    platform::Engine& _engine;
    OrderedJson& _document;
};

// The shown hair's colour lives on its renderer's own material: it is stored as the renderer's
// colour overrides. "_Color" always (the customizer sets it, to the rolled or the default colour),
// "_Emission" only when it no longer matches the shared material's, i.e. the roll changed it.
void StoreHairColors(LookWriter& writer, const std::vector<game::CustomizeHair*>& hairs) {
    for (game::CustomizeHair* hair : hairs) {
        platform::MeshRenderer* renderer = hair != nullptr ? hair->HairRenderer() : nullptr;
        if (renderer == nullptr || !hair->Object().ActiveSelf() || renderer->SharedMaterial() == nullptr) {
            continue;
        }
        const platform::Material& own = *renderer->Material();
        const platform::Material& shared = *renderer->SharedMaterial();
        OrderedJson colors = OrderedJson::object();
        colors["_Color"] = OrderedJson::parse(
            platform::FieldTraits<platform::Color>::Write(own.GetColor("_Color")).dump());
        if (own.HasProperty("_Emission") && own.GetColor("_Emission") != shared.GetColor("_Emission")) {
            colors["_Emission"] = OrderedJson::parse(
                platform::FieldTraits<platform::Color>::Write(own.GetColor("_Emission")).dump());
        }
        writer.Value(*renderer, "_colors", colors);
    }
}

template <class Part>
void StoreActive(LookWriter& writer, const std::vector<Part*>& parts) {
    for (Part* part : parts) {
        if (part != nullptr) {
            writer.Active(part->Object());
        }
    }
}

// Returns false when the chosen firing system has no object with an id above it to be named by.
bool StoreLook(LookWriter& writer, game::CharacterCustomizer& customizer) {
    StoreActive(writer, customizer.Hairs);
    StoreHairColors(writer, customizer.Hairs);
    StoreActive(writer, customizer.Accessories);
    StoreActive(writer, customizer.Weapons);
    if (customizer.CharacterAnimator != nullptr) {
        writer.Field(*customizer.CharacterAnimator, "_animationSet");
    }
    if (customizer.SkinRenderer != nullptr) {
        writer.Field(*customizer.SkinRenderer, "_materials");
        writer.Field(*customizer.SkinRenderer, "_mesh");
    }
    if (customizer.FaceMesh != nullptr) {
        writer.Field(*customizer.FaceMesh, "_mesh");
    }
    if (customizer.FaceRenderer != nullptr) {
        writer.Field(*customizer.FaceRenderer, "_materials");
    }
    return customizer.FiringSystem == nullptr ||
           writer.Reference(customizer, "FiringSystem", *customizer.FiringSystem);
}

// The customizers to roll: every one of the scene, or those on the named objects.
std::vector<game::CharacterCustomizer*> Customizers(platform::Scene& scene,
                                                    const std::vector<std::string>& paths,
                                                    std::string& error) {
    std::vector<game::CharacterCustomizer*> found;
    if (paths.empty()) {
        for (const auto& object : scene.Objects()) {
            for (auto* customizer : object->GetComponents<game::CharacterCustomizer>()) {
                found.push_back(customizer);
            }
        }
        return found;
    }
    for (const std::string& path : paths) {
        platform::SceneObject* object = scene.Find(path);
        auto* customizer = object != nullptr ? object->GetComponent<game::CharacterCustomizer>() : nullptr;
        if (customizer == nullptr) {
            error += "no character customizer at '" + path + "'\n";
            continue;
        }
        found.push_back(customizer);
    }
    return found;
}

// Writes beside the file and renames over it, so a failed write leaves the file as it was.
bool Replace(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::filesystem::path temporary = file;
    temporary += ".roll-look.tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, file, failed);
    if (failed) {
        error = "cannot replace " + file.string() + ": " + failed.message();
        std::filesystem::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace

int RollLookCommand(const std::vector<std::string>& args) {
    std::optional<std::filesystem::path> assets;
    std::optional<std::filesystem::path> sceneFile;
    std::vector<std::string> objects;
    std::int32_t seed = 0;
    OptionParser parser;
    parser.AddValue("--assets", [&assets](const std::string&, const std::string& value) { assets = value; });
    parser.AddValue("--seed", [&seed](const std::string& option, const std::string& value) {
        std::istringstream number(value);
        if (!(number >> seed) || !number.eof()) {
            throw UsageError{option + " takes a whole number, not '" + value + "'"};
        }
    });
    parser.AcceptPositional([&](const std::string& argument) {
        if (!sceneFile) {
            sceneFile = argument;
        } else {
            objects.push_back(argument);
        }
    });
    parser.Parse(args);
    if (!sceneFile) {
        throw UsageError{"roll-look needs a scene file; try `stillshot roll-look --help`"};
    }
    if (assets) {
        CheckAssetsFolder(*assets, "--assets");
    }

    platform::EngineSettings settings;
    settings.assetsRoot = FindAssets(assets);
    settings.prefsFile = std::filesystem::temp_directory_path() / "stillshot-roll-look-prefs.json";
    settings.logToStandardError = false;
    const auto engine = MakeGameEngine(std::move(settings));
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadFileNow(*sceneFile, errors)) {
        std::cerr << errors.Format() << "stillshot roll-look: " << sceneFile->string()
                  << " is not a loadable scene; left unchanged\n";
        return 1;
    }
    std::string error;
    const auto customizers = Customizers(*engine->Scenes().ActiveScene(), objects, error);
    if (!error.empty()) {
        std::cerr << "stillshot roll-look: " << error << sceneFile->string() << " left unchanged\n";
        return 1;
    }
    std::ifstream in(*sceneFile, std::ios::binary);
    OrderedJson document = OrderedJson::parse(in);
    LookWriter writer(*engine, document);
    engine->GetRandom().Seed(seed);
    for (game::CharacterCustomizer* customizer : customizers) {
        customizer->RandomizeCharacter();
        if (!StoreLook(writer, *customizer)) {
            std::cerr << "stillshot roll-look: the firing system of '" << customizer->Object().Path()
                      << "' is not stored: no object above it in the file has an id\n";
        }
    }
    if (!Replace(*sceneFile, document.dump(2) + "\n", error)) {
        std::cerr << "stillshot roll-look: " << error << "\n";
        return 1;
    }
    std::cout << "rolled " << customizers.size() << " looks into " << sceneFile->string() << "\n";
    return 0;
}

}  // namespace app
