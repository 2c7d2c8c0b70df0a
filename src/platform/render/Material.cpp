/*
 * Loads a material from JSON and looks up its colours by name. Loading carries on past a bad value
 * to report as many problems as it can, then yields a material only if no error was added.
 */
#include "platform/render/Material.h"

#include "platform/data/JsonReader.h"

namespace platform {

std::shared_ptr<Material> Material::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    const auto document = ReadJsonFile(source.file, source.name, errors);
    if (!document) {
        return nullptr;
    }
    if (!document->is_object()) {
        errors.Add(source.name, "",
                   "a material file is an object with \"colors\" and an optional \"texture\"");
        return nullptr;
    }
    // The caller's list may already hold errors from other assets, so only growth from this count
    // fails the material.
    const std::size_t errorsBefore = errors.Count();
    // A material names no component, so its values read through a context with no types.
    LoadContext context(source.library, source.name, errors);
    CheckKeys(*document, {}, {"colors", "texture"}, context);
    auto material = std::make_shared<Material>();
    for (const auto& [key, value] : document->items()) {
        // Names the key in the path of errors reported while this object is in scope.
        auto step = context.Enter(key);
        if (key == "colors") {
            if (!value.is_object()) {
                context.Error("expected an object of colour properties, as in {\"_Color\": [1, 1, 1, 1]}");
                continue;
            }
            for (const auto& [name, color] : value.items()) {
                auto inner = context.Enter(name);
                Color read;
                FieldTraits<Color>::Read(color, read, context);
                material->_colors[name] = read;
            }
        } else if (key == "texture") {
            FieldTraits<std::shared_ptr<const Picture>>::Read(value, material->_texture, context);
        }
    }
    return errors.Count() == errorsBefore ? material : nullptr;
}

bool Material::HasProperty(std::string_view name) const {
    return _colors.find(name) != _colors.end();
}

Color Material::GetColor(std::string_view name) const {
    // The map's transparent comparison finds a string_view without building a string.
    const auto found = _colors.find(name);
    return found != _colors.end() ? found->second : Color::Clear();
}

void Material::SetColor(std::string_view name, const Color& color) {
    const auto found = _colors.find(name);
    if (found != _colors.end()) {
        found->second = color;
    } else {
        // Only a new name needs an owned string as its key.
        _colors.emplace(std::string(name), color);
    }
}

}  // namespace platform
