#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"

namespace platform {

class AssetLibrary;
class Component;
class SceneObject;
class TypeRegistry;

// The ids of one file, or of one copy of a template: references resolve within it.
struct IdScope {
    std::map<std::string, SceneObject*, std::less<>> objects;
};

// Binds a resolved reference to the field that asked for it. `object` is the object the path names;
// `named` the component after ':' when the text names one. Returns false when the target has the
// wrong type; the reason is then reported at the field.
using ReferenceBinder = std::function<bool(SceneObject& object, Component* named, std::string& reason)>;

// Where a load is (file and JSON pointer), the errors so far and the references still to resolve.
class LoadContext {
    // One step of the JSON pointer; its text is built only when a place is asked for (an error, a
    // deferred reference), so that entering a key copies nothing.
    struct PathSegment {
        std::string_view key;
        std::size_t index = 0;
        bool isIndex = false;
    };

public:
    LoadContext(TypeRegistry& types, AssetLibrary& assets, std::string file, LoadErrors& errors);
    // For assets that name no component type and hold no references (materials, animation sets).
    LoadContext(AssetLibrary& assets, std::string file, LoadErrors& errors);
    // For plain data outside the assets' web (settings, input scripts): no types, no assets. Reading
    // an asset field through it is a programming error.
    LoadContext(std::string file, LoadErrors& errors);
    ~LoadContext();
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    TypeRegistry& Types() const { return *_types; }
    AssetLibrary& Assets() const;
    LoadErrors& Errors() const { return _errors; }

    void Error(std::string reason) const;
    std::string CurrentPath() const;
    const std::string& CurrentFile() const { return *_files.back(); }

    // RAII steps into a key or index of the JSON pointer, or into another file (a template). A key
    // given as a view or an lvalue string is borrowed: it must outlive the step, as the keys of the
    // document being read and the names in the code do. A temporary string is kept by the step.
    class PathStep {
    public:
        PathStep(LoadContext& context, std::string_view key);
        PathStep(LoadContext& context, std::string&& key);
        PathStep(LoadContext& context, std::size_t index);
        ~PathStep();
        PathStep(const PathStep&) = delete;
        PathStep& operator=(const PathStep&) = delete;

    private:
        LoadContext& _context;
        std::string _kept;
    };
    PathStep Enter(std::string_view key) { return PathStep(*this, key); }
    PathStep Enter(const std::string& key) { return PathStep(*this, std::string_view(key)); }
    PathStep Enter(std::string&& key) { return PathStep(*this, std::move(key)); }
    PathStep Enter(const char* key) { return PathStep(*this, std::string_view(key)); }
    PathStep Enter(std::size_t index) { return PathStep(*this, index); }

    class FileStep {
    public:
        FileStep(LoadContext& context, std::string file, std::shared_ptr<IdScope> scope);
        ~FileStep();
        FileStep(const FileStep&) = delete;
        FileStep& operator=(const FileStep&) = delete;

    private:
        LoadContext& _context;
        std::vector<PathSegment> _savedPath;
        std::shared_ptr<IdScope> _savedScope;
    };

    IdScope& Scope() const { return *_scope; }
    std::shared_ptr<IdScope> ScopePointer() const { return _scope; }
    void SetScope(std::shared_ptr<IdScope> scope) { _scope = std::move(scope); }

    // Records a reference ("#id", "#id/Child/Grandchild", "#id/Child:Type") to resolve once every
    // object of the load exists. Malformed text is reported now.
    void DeferReference(const std::string& text, ReferenceBinder binder);
    // How many references wait to be resolved.
    std::size_t PendingReferences() const { return _pending.size(); }
    // Resolves the deferred references from the `first` one recorded on (all of them by default),
    // reporting the ones that name nothing.
    void ResolveReferences(std::size_t first = 0);

private:
    struct PendingReference {
        std::string text;
        std::shared_ptr<const std::string> file;
        std::string path;
        std::shared_ptr<IdScope> scope;
        ReferenceBinder binder;
    };
    void Resolve(const PendingReference& reference);

    std::unique_ptr<TypeRegistry> _noTypes;
    TypeRegistry* _types;
    AssetLibrary* _assets;
    LoadErrors& _errors;
    // Shared with the references deferred in each file, which would otherwise copy its name.
    std::vector<std::shared_ptr<const std::string>> _files;
    std::vector<PathSegment> _path;
    std::shared_ptr<IdScope> _scope;
    std::vector<PendingReference> _pending;
};

}  // namespace platform
