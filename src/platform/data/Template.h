#pragma once

#include <memory>

#include "platform/data/AssetLibrary.h"
#include "platform/io/JsonFile.h"

namespace platform {

// A reusable object tree, kept as its authored data: every copy, placed in a scene file or made at
// run time, is built from this data exactly as if it had been loaded.
class Template : public Asset {
public:
    static constexpr const char* AssetKind = "a template";
    static std::shared_ptr<Template> LoadAsset(const AssetSource& source, LoadErrors& errors);

    const Json& Root() const { return _root; }

private:
    Json _root;
};

}  // namespace platform
