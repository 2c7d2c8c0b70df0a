#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TemporaryFolder.h"

namespace testing_support {

// A build of a manager scene (the level manager alone) and two copies of one level scene, started as
// the program starts a run: in the manager scene with a saved level (or none), which then loads the
// level it names, or in a level scene directly, with no manager.
struct ManagedBuild {
    TemporaryFolder content;
    TemporaryFolder home;
    std::ostringstream trace;
    std::unique_ptr<platform::Engine> engine;

    // levelObjects: the items of the level scene's object list; traceKinds: the records kept in
    // `trace`. Runs two frames, so the manager's load has taken effect and every object has started.
    void Start(const std::string& levelObjects, const std::vector<std::string>& traceKinds, int startScene,
               std::optional<int> saved);
};

}  // namespace testing_support
