/*
 * Makes engines for tests and drives them frame by frame. QuietSettings gives the settings, a
 * factory turns them into an engine, and TestEngine holds that engine with its folder and current
 * scene. Time moves only when Frames ticks the engine.
 */
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include "platform/PlatformSetup.h"

namespace testing_support {

platform::EngineSettings QuietSettings(const TemporaryFolder& folder, std::filesystem::path assets) {
    platform::EngineSettings settings;
    settings.assetsRoot = std::move(assets);
    settings.prefsFile = folder.Path() / "prefs.json";
    settings.logToStandardError = false;
    return settings;
}

// The platform's services and types are installed before the caller gets the engine, so scenes can
// be loaded at once.
std::unique_ptr<platform::Engine> MakePlatformEngine(platform::EngineSettings settings) {
    auto engine = std::make_unique<platform::Engine>(std::move(settings));
    platform::InstallPlatform(*engine);
    return engine;
}

// Relies on the order of the members: the folder gives the settings their preference path, and the
// scene is made by the engine.
TestEngine::TestEngine(std::filesystem::path assets, EngineFactory make)
    : engine(make(QuietSettings(folder, std::move(assets)))), scene(&engine->Scenes().LoadEmpty("Test")) {}

platform::SceneObject& TestEngine::Create(const std::string& name, platform::SceneObject* parent) {
    return scene->CreateObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
}

platform::Scene& TestEngine::LoadObjects(const std::string& objects, const std::string& file) {
    const auto path = folder.Write(file, R"({"objects": [)" + objects + "]}");
    platform::LoadErrors errors;
    // A refused file is reported, but the function goes on with whatever scene is active.
    EXPECT_TRUE(engine->Scenes().LoadFileNow(path, errors)) << errors.Format();
    // The empty scene is gone: objects made with Create from now on belong to the loaded one.
    scene = engine->Scenes().ActiveScene();
    Frames(1);
    return *scene;
}

void TestEngine::Frames(int count, double realDelta) {
    for (int i = 0; i < count; ++i) {
        engine->Tick(realDelta);
    }
}

}  // namespace testing_support
