#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>

#include "platform/io/LoadErrors.h"

namespace platform {

class AssetLibrary;

// Where an asset comes from: its name (the path below the assets folder, as authored) and its file.
struct AssetSource {
    std::string name;
    std::filesystem::path file;
    AssetLibrary& library;
};

// Base of every asset type. An asset type also declares, for messages and for the library:
//   static constexpr const char* AssetKind = "an animation set";
//   static std::shared_ptr<T> LoadAsset(const AssetSource&, LoadErrors&);
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& AssetName() const { return _assetName; }
    void SetAssetName(std::string name) { _assetName = std::move(name); }

private:
    std::string _assetName;
};

// Loads assets by name, once each: later requests share the loaded asset (or the failure).
// Names are relative to the assets folder; absolute names and names that climb out of the folder
// are refused, so authored data can only read the content it ships with.
class AssetLibrary {
public:
    explicit AssetLibrary(std::filesystem::path root) : _root(std::move(root)) {}

    const std::filesystem::path& Root() const { return _root; }
    std::optional<std::filesystem::path> Locate(std::string_view name, LoadErrors& errors) const;

    template <class T>
    std::shared_ptr<const T> Load(std::string_view name, LoadErrors& errors) {
        const Key key{std::type_index(typeid(T)), std::string(name)};
        if (const auto cached = _cache.find(key); cached != _cache.end()) {
            return std::static_pointer_cast<const T>(cached->second);
        }
        std::shared_ptr<T> asset;
        if (const auto file = Locate(name, errors)) {
            asset = T::LoadAsset(AssetSource{std::string(name), *file, *this}, errors);
            if (asset != nullptr) {
                asset->SetAssetName(std::string(name));
            }
        }
        _cache.emplace(key, asset);
        return asset;
    }

    // Forgets every loaded asset (a validation pass that must report each file's errors again).
    void Clear() { _cache.clear(); }

private:
    using Key = std::pair<std::type_index, std::string>;

    std::filesystem::path _root;
    std::map<Key, std::shared_ptr<const Asset>> _cache;
};

}  // namespace platform
