#include "support/TestEngine.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("stillshot-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path TemporaryFolder::Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = _path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

platform::EngineSettings QuietSettings(const TemporaryFolder& folder, std::filesystem::path assets) {
    platform::EngineSettings settings;
    settings.assetsRoot = std::move(assets);
    settings.prefsFile = folder.Path() / "prefs.json";
    settings.logToStandardError = false;
    return settings;
}

TestEngine::TestEngine(std::filesystem::path assets)
    : engine(app::MakeGameEngine(QuietSettings(folder, std::move(assets)))),
      scene(&engine->Scenes().LoadEmpty("Test")) {}

platform::SceneObject& TestEngine::Create(const std::string& name, platform::SceneObject* parent) {
    return scene->CreateObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
}

void TestEngine::Frames(int count, double realDelta) {
    for (int i = 0; i < count; ++i) {
        engine->Tick(realDelta);
    }
}

}  // namespace testing_support
