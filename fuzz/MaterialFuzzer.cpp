// Materials: colours, pictures and their other properties read from their file.
#include "FuzzEngine.h"
#include "FuzzInput.h"
#include "platform/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::GameEngine();
    const auto file = fuzz::WriteInput("materials/Fuzz.json", data, size);
    platform::LoadErrors errors;
    platform::Material::LoadAsset({"materials/Fuzz.json", file, engine.Assets()}, errors);
    return 0;
}
