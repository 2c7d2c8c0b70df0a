#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/data/StringHash.h"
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
        // Node-based maps: the reference stays valid while loading the asset loads others.
        Loaded& loaded = _cache[std::type_index(typeid(T))];
        if (const auto cached = loaded.find(name); cached != loaded.end()) {
            return std::static_pointer_cast<const T>(cached->second);
        }
        std::shared_ptr<T> asset;
        if (const auto file = Locate(name, errors)) {
            asset = T::LoadAsset(AssetSource{std::string(name), *file, *this}, errors);
            if (asset != nullptr) {
                asset->SetAssetName(std::string(name));
            }
        }
        loaded.emplace(std::string(name), asset);
        return asset;
    }

    // Forgets every loaded asset (a validation pass that must report each file's errors again).
    void Clear() { _cache.clear(); }

private:
    // The assets of one type by name, looked up by view: a field naming a loaded asset builds no string.
    using Loaded = std::unordered_map<std::string, std::shared_ptr<const Asset>, StringHash, std::equal_to<>>;

    std::filesystem::path _root;
    std::unordered_map<std::type_index, Loaded> _cache;
};

}  // namespace platform
