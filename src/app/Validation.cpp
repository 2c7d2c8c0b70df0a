#include "app/Validation.h"

#include <algorithm>

#include "app/GameEngine.h"
#include "app/InputScript.h"
#include "app/RouteValidation.h"
#include "platform/anim/AnimationSet.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/Template.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MeshAsset.h"

namespace app {

namespace {

std::vector<std::filesystem::path> JsonFilesUnder(const std::vector<std::filesystem::path>& paths,
                                                  platform::LoadErrors& errors) {
    std::vector<std::filesystem::path> files;
    for (const auto& path : paths) {
        std::error_code code;
        if (std::filesystem::is_directory(path, code)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, code)) {
                if (entry.is_regular_file() && entry.path().extension() == ".json") {
                    files.push_back(entry.path());
                }
            }
        } else if (std::filesystem::is_regular_file(path, code)) {
            files.push_back(path);
        } else {
            errors.Add(path.string(), "", "no such file or folder");
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string NameBelow(const std::filesystem::path& file, const std::filesystem::path& assets) {
    std::error_code code;
    const auto relative = std::filesystem::relative(file, assets, code);
    if (!code && !relative.empty() && *relative.begin() != "..") {
        return relative.generic_string();
    }
    return file.string();
}

void CheckBuildList(platform::Engine& engine, ValidationReport& report) {
    std::error_code code;
    if (std::filesystem::is_regular_file(engine.Assets().Root() / "build.json", code)) {
        ++report.buildLists;
    }
    engine.Scenes().LoadBuildList(report.errors);
}

// The folders of the assets tell a file's kind where its content cannot: a scene that is a JSON array
// is still a broken scene, not some other file.
bool IsIn(const std::string& name, std::string_view folder) {
    return name.rfind(folder, 0) == 0;
}

// Files no scene needs to name are read on their own, so that a broken one is found before a scene
// that uses it is written.
void CheckOtherAsset(const platform::AssetSource& source, const platform::Json& document,
                     platform::LoadErrors& errors) {
    if (IsIn(source.name, "input/")) {
        InputScript::Parse(document, source.name, errors);
    } else if (IsIn(source.name, "animations/")) {
        platform::AnimationSet::LoadAsset(source, errors);
    } else if (IsIn(source.name, "materials/")) {
        platform::Material::LoadAsset(source, errors);
    } else if (IsIn(source.name, "meshes/")) {
        platform::MeshAsset::LoadAsset(source, errors);
    } else if (source.name == platform::PhysicsSettings::FileName) {
        platform::LoadPhysicsSettings(source.file, source.name, errors);
    }
}

// Loads one scene or template file without running it, or reads another asset on its own; its
// errors, and those of the templates it places, go to `found`.
void ValidateFile(platform::Engine& engine, platform::SceneLoader& loader, const std::filesystem::path& file,
                  const std::string& name, platform::LoadErrors& found, ValidationReport& report) {
    const auto document = platform::ReadJsonFile(file, name, found);
    if (!document) {
        return;
    }
    // A fresh library for each file, so that each file's own errors are reported in full.
    engine.Assets().Clear();
    platform::Scene scratch(engine, engine.ForObjects(), "validation", -1);
    scratch.SetBuilding(true);
    const platform::AssetSource source{name, file, engine.Assets()};
    if (IsIn(name, "scenes/") || (document->is_object() && document->contains("objects"))) {
        ++report.scenes;
        if (loader.BuildScene(*document, name, scratch, found)) {
            CheckRoutes(*document, name, scratch, found);
        }
    } else if (IsIn(name, "templates/") || (document->is_object() && document->contains("root"))) {
        ++report.templates;
        // Read from the file itself: a template under test may lie outside the assets folder.
        const auto copied = platform::Template::LoadAsset(source, found);
        if (copied != nullptr) {
            copied->SetAssetName(name);
            const std::size_t before = found.Count();
            loader.BuildTemplate(*copied, scratch, nullptr, found);
            if (found.Count() == before) {
                CheckRoutes(*document, name, scratch, found);
            }
        }
    } else if (name != "build.json") {
        ++report.otherJson;
        CheckOtherAsset(source, *document, found);
    }
}

// The errors of every checked file, each told once. A template's error turns up for each scene
// that places it and again in the template itself; it is reported once, naming the files that use
// the template.
class DistinctErrors {
public:
    void Add(const platform::LoadErrors& found, const std::string& checkedFile) {
        for (const platform::LoadError& error : found.All()) {
            Entry& entry = Find(error);
            if (error.file != checkedFile &&
                std::find(entry.users.begin(), entry.users.end(), checkedFile) == entry.users.end()) {
                entry.users.push_back(checkedFile);
            }
        }
    }

    void AppendTo(platform::LoadErrors& errors) const {
        for (const Entry& entry : _entries) {
            std::string reason = entry.error.reason;
            for (std::size_t i = 0; i < entry.users.size(); ++i) {
                reason += (i == 0 ? " (used by " : ", ") + entry.users[i];
            }
            errors.Add(entry.error.file, entry.error.path, entry.users.empty() ? reason : reason + ")");
        }
    }

private:
    struct Entry {
        platform::LoadError error;
        std::vector<std::string> users;  // the other files whose loading met this error
    };

    Entry& Find(const platform::LoadError& error) {
        for (Entry& entry : _entries) {
            if (entry.error.file == error.file && entry.error.path == error.path &&
                entry.error.reason == error.reason) {
                return entry;
            }
        }
        return _entries.emplace_back(Entry{error, {}});
    }

    std::vector<Entry> _entries;
};

}  // namespace

ValidationReport ValidateContent(const std::filesystem::path& assets, const std::vector<std::filesystem::path>& paths) {
    ValidationReport report;
    platform::EngineSettings settings;
    settings.assetsRoot = assets;
    // Validation never saves; this store is only read, and need not exist.
    settings.prefsFile = std::filesystem::temp_directory_path() / "stillshot-validate-unused-prefs.json";
    settings.logToStandardError = false;
    auto engine = MakeGameEngine(std::move(settings));
    CheckBuildList(*engine, report);

    platform::SceneLoader loader(engine->Types(), engine->Assets());
    DistinctErrors distinct;
    for (const auto& file : JsonFilesUnder(paths.empty() ? std::vector{assets} : paths, report.errors)) {
        const std::string name = NameBelow(file, assets);
        platform::LoadErrors found;
        ValidateFile(*engine, loader, file, name, found, report);
        distinct.Add(found, name);
    }
    distinct.AppendTo(report.errors);
    return report;
}

}  // namespace app
