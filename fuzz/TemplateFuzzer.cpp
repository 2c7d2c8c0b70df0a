// Template files: read as an asset and a copy built from them, overrides and placed templates
// included, into a scene that never runs.
#include "FuzzEngine.h"
#include "FuzzInput.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::GameEngine();
    const auto file = fuzz::WriteInput("templates/Fuzz.json", data, size);
    platform::LoadErrors errors;
    const platform::AssetSource source{"templates/Fuzz.json", file, engine.Assets()};
    if (const auto copied = platform::Template::LoadAsset(source, errors)) {
        copied->SetAssetName(source.name);
        platform::Scene scratch(engine, engine.ForObjects(), "fuzz", -1);
        scratch.SetBuilding(true);
        platform::SceneLoader loader(engine.Types(), engine.Assets());
        loader.BuildTemplate(*copied, scratch, nullptr, errors);
    }
    return 0;
}
