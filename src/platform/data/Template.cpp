/*
 * Reads a JSON file into a shared asset that keeps only its "root" object as data; each failed
 * step returns nullptr.
 */
#include "platform/data/Template.h"

#include "platform/data/JsonReader.h"

namespace platform {

std::shared_ptr<Template> Template::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    auto document = ReadJsonFile(source.file, source.name, errors);
    if (!document) {
        return nullptr;
    }
    // Tested left to right, so "root" is looked up only in an object that holds it.
    if (!document->is_object() || !document->contains("root") || !(*document)["root"].is_object()) {
        errors.Add(source.name, "", "a template file is an object with a \"root\" object");
        return nullptr;
    }
    LoadContext context(source.library, source.name, errors);
    if (!CheckKeys(*document, {"root"}, {}, context)) {
        return nullptr;
    }
    auto asset = std::make_shared<Template>();
    asset->_root = std::move((*document)["root"]);
    return asset;
}

}  // namespace platform
