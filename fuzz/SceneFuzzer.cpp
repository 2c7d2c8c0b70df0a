// Scene files: parsed and built, with every component's fields, references and rules, into a scene
// that never runs, as `validate` does.
#include "FuzzEngine.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/io/JsonFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::GameEngine();
    platform::LoadErrors errors;
    const auto document = platform::ParseJson(std::string(reinterpret_cast<const char*>(data), size),
                                              "scenes/Fuzz.json", errors);
    if (document) {
        platform::Scene scratch(engine, engine.ForObjects(), "fuzz", -1);
        scratch.SetBuilding(true);
        platform::SceneLoader loader(engine.Types(), engine.Assets());
        loader.BuildScene(*document, "scenes/Fuzz.json", scratch, errors);
    }
    return 0;
}
