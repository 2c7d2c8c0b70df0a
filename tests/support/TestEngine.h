#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameEngine.h"
#include "platform/core/Engine.h"

namespace testing_support {

// A folder under the system's temporary directory, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    // Writes `text` to a file below the folder, creating its parent folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path _path;
};

// Settings for an engine in a test: quiet log, a preference file in its own temporary folder,
// the given assets folder (the shipped one by default).
platform::EngineSettings QuietSettings(const TemporaryFolder& folder,
                                       std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS);

// A game engine with every type and service installed, running an empty scene.
struct TestEngine {
    TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;
    platform::Scene* scene = nullptr;

    explicit TestEngine(std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS);
    platform::SceneObject& Create(const std::string& name, platform::SceneObject* parent = nullptr);
    void Frames(int count, double realDelta = 1.0 / 60.0);
};

}  // namespace testing_support
