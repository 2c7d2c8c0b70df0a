// Animation sets: clips, tracks, events, parameters and transitions read from their file.
#include "FuzzEngine.h"
#include "FuzzInput.h"
#include "platform/anim/AnimationSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::GameEngine();
    const auto file = fuzz::WriteInput("animations/Fuzz.json", data, size);
    platform::LoadErrors errors;
    platform::AnimationSet::LoadAsset({"animations/Fuzz.json", file, engine.Assets()}, errors);
    return 0;
}
