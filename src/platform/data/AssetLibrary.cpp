/*
 * Turns an asset name into a path joined to the library's root, working on the text alone without
 * checking that the file exists.
 */
#include "platform/data/AssetLibrary.h"

namespace platform {

std::optional<std::filesystem::path> AssetLibrary::Locate(std::string_view name, LoadErrors& errors) const {
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute() || relative.has_root_name()) {
        errors.Add(std::string(name), "", "an asset is named by a path below the assets folder");
        return std::nullopt;
    }
    // Normalising first lets "a/../b" through as "b", while "a/../../b" becomes "../b" and is
    // refused.
    for (const auto& part : relative.lexically_normal()) {
        if (part == "..") {
            errors.Add(std::string(name), "", "an asset path may not leave the assets folder");
            return std::nullopt;
        }
    }
    return _root / relative.lexically_normal();
}

}  // namespace platform
