#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/AssetLibrary.h"
#include "platform/math/Color.h"
#include "platform/render/Picture.h"

namespace platform {

// How a surface is drawn: named colour properties ("_Color" the main colour, "_Emission" the
// light it gives off) and an optional texture. A material file:
//   {"colors": {"_Color": [0.8, 0.2, 0.2, 1], "_Emission": "#000000"}, "texture": "pictures/Skin.png"}
// Loaded materials are shared by every renderer that names them; a renderer hands out its own copy
// on request (Renderer::Material), so that changing it leaves the others alone.
class Material : public Asset {
public:
    static constexpr const char* AssetKind = "a material";
    static std::shared_ptr<Material> LoadAsset(const AssetSource& source, LoadErrors& errors);

    bool HasProperty(std::string_view name) const;
    // The colour of the property; fully transparent black when the material has no such property.
    Color GetColor(std::string_view name) const;
    // Sets the property, adding it when the material had none of that name.
    void SetColor(std::string_view name, const Color& color);
    // Every colour property, by name.
    const std::map<std::string, Color, std::less<>>& Colors() const { return _colors; }

    // The texture, or null for a plain colour.
    const std::shared_ptr<const Picture>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<const Picture> texture) { _texture = std::move(texture); }

private:
    std::map<std::string, Color, std::less<>> _colors;
    std::shared_ptr<const Picture> _texture;
};

}  // namespace platform
