/*
 * Writes a small build and, if one is given, a preference file to temporary folders, makes the
 * game engine on them, then loads the build list, the start scene and two frames. The files come
 * first, since the settings only point at them; the engine writes its trace to the struct's own
 * stream.
 */
#include "support/ManagedBuild.h"

#include <gtest/gtest.h>

#include "app/GameEngine.h"
#include "platform/io/LoadErrors.h"
#include "support/TestEngine.h"

namespace testing_support {

void ManagedBuild::Start(const std::string& levelObjects, const std::vector<std::string>& traceKinds,
                         int startScene, std::optional<int> saved) {
    content.Write("build.json", R"({"scenes": ["scenes/Manager.json", "scenes/Level.json", "scenes/Level.json"]})");
    content.Write("scenes/Manager.json",
                  R"({"objects": [{"name": "Manager", "components": [{"type": "LevelManager"}]}]})");
    content.Write("scenes/Level.json", R"({"objects": [)" + levelObjects + "]}");
    if (saved) {
        home.Write("prefs.json", R"({"CurrentLevel": )" + std::to_string(*saved) + "}");
    }
    platform::EngineSettings settings = QuietSettings(home, content.Path());
    settings.traceStream = &trace;
    settings.traceKinds = traceKinds;
    engine = app::MakeGameEngine(std::move(settings));
    platform::LoadErrors errors;
    // A refused build list stops the && before LoadNow, and a failed ASSERT returns here, so no
    // frame runs.
    ASSERT_TRUE(engine->Scenes().LoadBuildList(errors) && engine->Scenes().LoadNow(startScene, errors))
        << errors.Format();
    engine->Tick(1.0 / 60.0);
    engine->Tick(1.0 / 60.0);
}

}  // namespace testing_support
