#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "support/TemporaryFolder.h"

namespace testing_support {

// Settings for an engine in a test: quiet log, a preference file in its own temporary folder,
// the given assets folder (the shipped one by default).
platform::EngineSettings QuietSettings(const TemporaryFolder& folder,
                                       std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS);

// An engine with every platform service and platform component type, and none of the game's.
std::unique_ptr<platform::Engine> MakePlatformEngine(platform::EngineSettings settings);

using EngineFactory = std::unique_ptr<platform::Engine> (*)(platform::EngineSettings);

// An engine running an empty scene: the platform alone unless another factory is given.
struct TestEngine {
    TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;
    platform::Scene* scene = nullptr;

    explicit TestEngine(std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS,
                        EngineFactory make = &MakePlatformEngine);
    platform::SceneObject& Create(const std::string& name, platform::SceneObject* parent = nullptr);
    // Writes a scene of these objects (the items of its "objects" list) below the folder, loads it in
    // place of the current scene and runs one frame, so that its components have started. A refused
    // file fails the test with its errors.
    platform::Scene& LoadObjects(const std::string& objects, const std::string& file = "scene.json");
    void Frames(int count, double realDelta = 1.0 / 60.0);
    // Runs frames of `realDelta` seconds until `done` holds or `limit` seconds have passed; the
    // seconds it ran.
    template <class Done>
    double SecondsUntil(Done done, double limit, double realDelta = 1.0 / 60.0) {
        double elapsed = 0.0;
        while (!done() && elapsed < limit) {
            Frames(1, realDelta);
            elapsed += realDelta;
        }
        return elapsed;
    }
};

}  // namespace testing_support
