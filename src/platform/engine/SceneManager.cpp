/*
 * Turns scene files into running scenes and swaps them in and out of the engine. A load goes from
 * an index or path through LoadFile, which reads the JSON and builds a separate Scene, to Replace,
 * which unloads the old scene, installs the new one and wakes its roots. Requests made during play
 * only store an index, which Engine::Tick applies last in the frame. Objects kept across loads
 * live in a second Scene that Replace never touches, and template copies join whichever scene
 * their parent is in.
 */
#include "platform/engine/SceneManager.h"

#include "platform/data/JsonReader.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/Template.h"
#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"

namespace platform {

// ForObjects() is read here, so Engine has to declare its object services before its SceneManager.
SceneManager::SceneManager(Engine& engine)
    : _engine(engine), _kept(std::make_unique<Scene>(engine, engine.ForObjects(), "Kept across loads", -1)) {}

SceneManager::~SceneManager() = default;

// The paths are gathered in a local list and stored only once every check has passed, so a refused
// file leaves the former build list in place.
bool SceneManager::LoadBuildList(LoadErrors& errors) {
    const std::string name = "build.json";
    const auto document = ReadJsonFile(_engine.Assets().Root() / name, name, errors);
    if (!document) {
        return false;
    }
    if (!document->is_object() || !document->contains("scenes") || !(*document)["scenes"].is_array()) {
        errors.Add(name, "", "the build list is an object with a \"scenes\" list of scene files");
        return false;
    }
    LoadContext context(name, errors);
    if (!CheckKeys(*document, {"scenes"}, {}, context)) {
        return false;
    }
    std::vector<std::string> scenes;
    const Json& list = (*document)["scenes"];
    auto step = context.Enter("scenes");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            auto item = context.Enter(i);
            context.Error("expected the path of a scene file");
            return false;
        }
        scenes.push_back(list[i].get<std::string>());
    }
    if (scenes.empty()) {
        context.Error("the build list names no scene");
        return false;
    }
    // A scene file gone from the build is found now, not when a level first asks for it mid-play.
    bool everyFileFound = true;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // Locate's own errors are dropped: the one added below names the entry's place in the
        // build list instead, such as /scenes/2 for the third.
        LoadErrors unplaced;
        const auto file = _engine.Assets().Locate(scenes[i], unplaced);
        // With an error code the file check reports failure as false instead of throwing, so an
        // unreadable path counts as missing.
        std::error_code code;
        if (!file || !std::filesystem::is_regular_file(*file, code)) {
            errors.Add(name, "/scenes/" + std::to_string(i), "no scene file '" + scenes[i] + "'");
            everyFileFound = false;
        }
    }
    if (!everyFileFound) {
        return false;
    }
    _buildList = std::move(scenes);
    return true;
}

bool SceneManager::LoadNow(int buildIndex, LoadErrors& errors) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        errors.Add("build.json", "",
                   "no scene with build index " + std::to_string(buildIndex) + " (the build has " +
                       std::to_string(SceneCount()) + ")");
        return false;
    }
    const std::string& name = _buildList[static_cast<std::size_t>(buildIndex)];
    const auto file = _engine.Assets().Locate(name, errors);
    return file && LoadFile(*file, name, buildIndex, errors);
}

// A file that is also in the build list loads under its index: with the root at assets,
// assets/scenes/Manager.json becomes scenes/Manager.json and is looked up by that exact text.
// Without a match the scene gets index -1.
bool SceneManager::LoadFileNow(const std::filesystem::path& file, LoadErrors& errors) {
    const std::string name = DisplayName(file);
    for (int index = 0; index < SceneCount(); ++index) {
        if (_buildList[static_cast<std::size_t>(index)] == name) {
            return LoadNow(index, errors);
        }
    }
    return LoadFile(file, name, -1, errors);
}

bool SceneManager::LoadFile(const std::filesystem::path& file, const std::string& name, int buildIndex,
                            LoadErrors& errors) {
    const auto document = ReadJsonFile(file, name, errors);
    if (!document) {
        return false;
    }
    // A scene without a name of its own takes its file's.
    const std::string sceneName =
        document->is_object() && document->contains("name") && (*document)["name"].is_string()
            ? (*document)["name"].get<std::string>()
            : file.stem().string();
    // The new scene is allocated while the old one still exists, so their addresses differ; Tick
    // compares them to tell whether a load happened and the pause should end.
    auto scene = std::make_unique<Scene>(_engine, _engine.ForObjects(), sceneName, buildIndex);
    scene->SetBuilding(true);
    SceneLoader loader(_engine.Types(), _engine.Assets());
    // On failure the partly built scene is freed on return. No service has heard of it and the
    // active scene has not been touched.
    if (!loader.BuildScene(*document, name, *scene, errors)) {
        return false;
    }
    return Replace(std::move(scene));
}

Scene& SceneManager::LoadEmpty(std::string name) {
    Replace(std::make_unique<Scene>(_engine, _engine.ForObjects(), std::move(name), -1));
    return *_active;
}

void SceneManager::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        _engine.GetLog().Error("cannot load scene " + std::to_string(buildIndex) + ": the build has " +
                               std::to_string(SceneCount()) + " scenes");
        return;
    }
    // A later request in the same frame replaces an earlier one: asking for 1 and then 2 loads
    // only 2.
    _pendingLoad = buildIndex;
}

void SceneManager::ApplyPendingLoad() {
    if (!_pendingLoad) {
        return;
    }
    const int index = *_pendingLoad;
    // Cleared before the load, so a request made by objects waking in the new scene survives until
    // the next frame's end, and a failed load is not tried again every frame.
    _pendingLoad.reset();
    LoadErrors errors;
    if (!LoadNow(index, errors)) {
        for (const LoadError& error : errors.All()) {
            _engine.GetLog().Error(error.Format());
        }
    }
}

void SceneManager::KeepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root().Object();
    if (&root.GetScene() != _kept.get()) {
        root.GetScene().MoveTo(root, *_kept);
    }
}

SceneObject* SceneManager::Instantiate(const Template& source, Transform* parent) {
    if (_active == nullptr) {
        _engine.GetLog().Error("cannot copy '" + source.AssetName() + "': no scene is loaded");
        return nullptr;
    }
    // A copy under a kept parent belongs to the kept scene and so outlives the active one.
    Scene& scene = parent != nullptr ? parent->Object().GetScene() : *_active;
    LoadErrors errors;
    SceneLoader loader(_engine.Types(), _engine.Assets());
    scene.SetBuilding(true);
    SceneObject* root = loader.BuildTemplate(source, scene, parent, errors);
    if (!errors.Empty()) {
        // Nothing is destroyed during play: whatever was built stays switched off.
        if (root != nullptr) {
            root->SetActive(false);
        }
        scene.SetBuilding(false);
        for (const LoadError& error : errors.All()) {
            _engine.GetLog().Error(error.Format());
        }
        return nullptr;
    }
    scene.SetBuilding(false);
    // A copy that is inactive, or sits under an inactive parent, is not woken here.
    if (root->ActiveInHierarchy()) {
        _engine.GetLifecycle().Awaken(*root);
    }
    return root;
}

SceneObject* SceneManager::Instantiate(const Template& source, Vec3 position, const Quat& rotation,
                                       Transform* parent) {
    SceneObject* root = Instantiate(source, parent);
    if (root != nullptr) {
        root->GetTransform().SetPositionAndRotation(position, rotation);
    }
    return root;
}

void SceneManager::ForEachLoadedObject(const std::function<void(SceneObject&)>& visit) const {
    // The active scene comes first, so Engine::FindComponent prefers its objects to kept ones.
    for (const Scene* scene : {_active.get(), _kept.get()}) {
        if (scene == nullptr) {
            continue;
        }
        // Indexing with the size read anew lets a visit add objects; those appended are visited
        // too.
        for (std::size_t i = 0; i < scene->Objects().size(); ++i) {
            visit(*scene->Objects()[i]);
        }
    }
}

void SceneManager::UnloadAll() {
    _pendingLoad.reset();
    Unload(std::move(_active));
    // The exchange installs a fresh kept scene before the old one is unloaded, so KeptScene()
    // stays valid throughout the teardown.
    Unload(std::exchange(_kept, std::make_unique<Scene>(_engine, _engine.ForObjects(), "Kept across loads", -1)));
}

bool SceneManager::Replace(std::unique_ptr<Scene> next) {
    // Moving _active out empties it first, so ActiveScene() is null while the old scene is being
    // unloaded.
    Unload(std::move(_active));
    _active = std::move(next);
    // Services learn of the scene, and its trace record is written, before any object wakes, so
    // whatever the objects do on waking comes after both.
    for (const auto& service : _engine.Services()) {
        service->SceneBuilt(*_active);
    }
    Trace& trace = _engine.GetTrace();
    if (trace.Wants("scene")) {
        trace.Write("scene", {{"index", _active->BuildIndex()}, {"name", _active->Name()}});
    }
    _active->SetBuilding(false);
    for (SceneObject* root : _active->Roots()) {
        _engine.GetLifecycle().Awaken(*root);
    }
    return true;
}

// Takes ownership: the scene stays alive while the lifecycle and the services finish with it, and
// is freed as the call ends.
void SceneManager::Unload(std::unique_ptr<Scene> scene) {
    if (scene == nullptr) {
        return;
    }
    _engine.GetLifecycle().Unload(*scene);
    for (const auto& service : _engine.Services()) {
        service->SceneUnloaded(*scene);
    }
    // The engine holds the camera as a plain pointer, which would dangle once its scene is freed.
    // A camera in another scene, such as a kept one, stays set.
    if (_engine.MainCamera() != nullptr && &_engine.MainCamera()->Object().GetScene() == scene.get()) {
        _engine.SetMainCamera(nullptr);
    }
}

std::string SceneManager::DisplayName(const std::filesystem::path& file) const {
    std::error_code code;
    const auto relative = std::filesystem::relative(file, _engine.Assets().Root(), code);
    // A path that climbs out of the assets folder starts with ".." and is shown as given; one
    // inside is shown relative to the root with forward slashes, the form LoadFileNow compares.
    if (!code && !relative.empty() && *relative.begin() != "..") {
        return relative.generic_string();
    }
    return file.string();
}

}  // namespace platform
