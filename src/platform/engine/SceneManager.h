#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"

namespace platform {

class Engine;
class Template;

// The build list, the loaded scene, the objects kept across loads and run-time copies of templates.
// A load requested during play takes effect at the end of the frame: the old scene is disabled and
// destroyed, then the new one comes to life. A scene file with any error is refused whole and the
// current scene stays.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Reads assets/build.json: {"scenes": ["scenes/Manager.json", ...]}; index 0 is the manager scene.
    // Refused, with an error for each, when a named scene file is not there.
    bool LoadBuildList(LoadErrors& errors);
    const std::vector<std::string>& BuildList() const { return _buildList; }
    int SceneCount() const { return static_cast<int>(_buildList.size()); }

    Scene* ActiveScene() const { return _active.get(); }
    // The active scene's build index; -1 for a scene loaded from a file outside the build list.
    int ActiveSceneIndex() const { return _active != nullptr ? _active->BuildIndex() : -1; }
    Scene& KeptScene() { return *_kept; }

    bool LoadNow(int buildIndex, LoadErrors& errors);
    // A scene file by path on disk (inside the assets folder or not).
    bool LoadFileNow(const std::filesystem::path& file, LoadErrors& errors);
    // Replaces the loaded scene with an empty one that is already running (for tools and tests).
    Scene& LoadEmpty(std::string name = "Empty");

    // Takes effect at the end of the frame; an index outside the build list is logged and ignored.
    void RequestLoad(int buildIndex);
    bool HasPendingLoad() const { return _pendingLoad.has_value(); }
    void ApplyPendingLoad();

    // The object's root and its subtree move out of the loaded scene and survive later loads.
    void KeepAcrossLoads(SceneObject& object);

    // A new copy of the template in the loaded scene, under `parent` when given. Its creation and
    // enabled run at once, its start before the next every-frame pass. Errors are logged and give
    // nullptr.
    SceneObject* Instantiate(const Template& source, Transform* parent = nullptr);
    SceneObject* Instantiate(const Template& source, Vec3 position, const Quat& rotation,
                             Transform* parent = nullptr);

    void ForEachLoadedObject(const std::function<void(SceneObject&)>& visit) const;
    // Disables and destroys every scene, the kept objects included (the end of the run).
    void UnloadAll();

private:
    // Builds the scene file whole under the name errors give it; only a sound scene replaces the
    // loaded one.
    bool LoadFile(const std::filesystem::path& file, const std::string& name, int buildIndex,
                  LoadErrors& errors);
    bool Replace(std::unique_ptr<Scene> next);
    void Unload(std::unique_ptr<Scene> scene);
    std::string DisplayName(const std::filesystem::path& file) const;

    Engine& _engine;
    std::vector<std::string> _buildList;
    std::unique_ptr<Scene> _kept;
    std::unique_ptr<Scene> _active;
    std::optional<int> _pendingLoad;
};

}  // namespace platform
