/*
 * Keeps the place a load has reached (a stack of files, a JSON pointer and the id scope in force)
 * and reports errors there. Steps change that place when built and restore it when destroyed, so
 * they must end in the reverse order of their start. References are recorded together with their
 * place and scope, then bound in the order they were recorded once the caller asks for it. A
 * reference that fails is therefore reported where it was written, not where the load stands by
 * then.
 */
#include "platform/data/LoadContext.h"

#include <algorithm>
#include <cassert>

#include "platform/core/SceneObject.h"
#include "platform/data/TypeRegistry.h"

namespace platform {

namespace {

// A scene's places run about a dozen steps deep (objects, children, components, a field, an index):
// room for them from the start, so that entering a step never grows the list.
constexpr std::size_t TypicalDepth = 16;

// Whether a key holds '~' or '/', which a JSON pointer escapes. One pass over the key: find_first_of
// searched the two-character set once for every character of the key.
bool NeedsEscape(std::string_view key) {
    for (const char c : key) {
        if (c == '~' || c == '/') {
            return true;
        }
    }
    return false;
}

}  // namespace

LoadContext::LoadContext(TypeRegistry& types, AssetLibrary& assets, std::string file, LoadErrors& errors)
    : _types(&types),
      _assets(&assets),
      _errors(errors),
      _files{std::make_shared<const std::string>(std::move(file))},
      _scope(std::make_shared<IdScope>()) {
    _path.reserve(TypicalDepth);
}

// _noTypes is declared ahead of _types in the class, so the registry exists before its address is
// taken here.
LoadContext::LoadContext(AssetLibrary& assets, std::string file, LoadErrors& errors)
    : _noTypes(std::make_unique<TypeRegistry>()),
      _types(_noTypes.get()),
      _assets(&assets),
      _errors(errors),
      _files{std::make_shared<const std::string>(std::move(file))},
      _scope(std::make_shared<IdScope>()) {
    _path.reserve(TypicalDepth);
}

LoadContext::LoadContext(std::string file, LoadErrors& errors)
    : _noTypes(std::make_unique<TypeRegistry>()),
      _types(_noTypes.get()),
      _assets(nullptr),
      _errors(errors),
      _files{std::make_shared<const std::string>(std::move(file))},
      _scope(std::make_shared<IdScope>()) {
    _path.reserve(TypicalDepth);
}

// Defined here because deleting the owned TypeRegistry needs its full definition, which the header
// only declares by name.
LoadContext::~LoadContext() = default;

AssetLibrary& LoadContext::Assets() const {
    assert(_assets != nullptr && "plain data has no asset fields");
    return *_assets;
}

void LoadContext::Error(std::string reason) const { _errors.Add(CurrentFile(), CurrentPath(), std::move(reason)); }

// Built for every deferred reference, not only for errors: appended in place, one allocation.
std::string LoadContext::CurrentPath() const {
    std::size_t length = 0;
    for (const PathSegment& segment : _path) {
        // One character for the slash, and 20 digits for the largest 64-bit index. An escaped key
        // can come out longer, and then the string merely grows.
        length += 1 + (segment.isIndex ? 20 : segment.key.size());
    }
    std::string path;
    path.reserve(length);
    for (const PathSegment& segment : _path) {
        path += '/';
        if (segment.isIndex) {
            path += std::to_string(segment.index);
        } else if (!NeedsEscape(segment.key)) {
            path += segment.key;
        } else {
            path += EscapePointerSegment(segment.key);
        }
    }
    // The steps "objects", 3 and "name" give "/objects/3/name"; with no step entered the result is
    // empty, which points at the whole document.
    return path;
}

LoadContext::PathStep::PathStep(LoadContext& context, std::string_view key) : _context(context) {
    _context._path.push_back({key});
}

LoadContext::PathStep::PathStep(LoadContext& context, std::string&& key) : _context(context), _kept(std::move(key)) {
    // The segment is a view of _kept, which lives in this step, so the step must stay where it was
    // built. Enter returns it without a move.
    _context._path.push_back({_kept});
}

LoadContext::PathStep::PathStep(LoadContext& context, std::size_t index) : _context(context) {
    _context._path.push_back({{}, index, true});
}

LoadContext::PathStep::~PathStep() { _context._path.pop_back(); }

LoadContext::FileStep::FileStep(LoadContext& context, std::string file, std::shared_ptr<IdScope> scope)
    : _context(context), _savedPath(std::move(context._path)), _savedScope(context._scope) {
    // The pointer restarts at the root of the new file. The old path was moved out, so the list is
    // cleared to a known state and its room reserved again.
    _context._files.push_back(std::make_shared<const std::string>(std::move(file)));
    _context._path.clear();
    _context._path.reserve(TypicalDepth);
    _context._scope = std::move(scope);
}

LoadContext::FileStep::~FileStep() {
    _context._files.pop_back();
    _context._path = std::move(_savedPath);
    _context._scope = std::move(_savedScope);
}

void LoadContext::DeferReference(const std::string& text, ReferenceBinder binder) {
    if (text.size() < 2 || text[0] != '#') {
        Error("reference '" + text + "' must start with '#' and an id, as in \"#hero/Rig:Type\"");
        return;
    }
    // The path is turned into text now, since its segments are views that may be gone when the
    // reference is resolved. Holding the scope keeps a template copy's ids alive after its
    // FileStep has ended.
    _pending.push_back({text, _files.back(), CurrentPath(), _scope, std::move(binder)});
}

void LoadContext::ResolveReferences(std::size_t first) {
    for (std::size_t i = first; i < _pending.size(); ++i) {
        Resolve(_pending[i]);
    }
    // With 5 references pending and first = 3, numbers 3 and 4 are resolved and dropped while 0 to
    // 2 stay. The min keeps the erase within bounds when first lies past the end.
    const auto kept = static_cast<std::ptrdiff_t>(std::min(first, _pending.size()));
    _pending.erase(_pending.begin() + kept, _pending.end());
}

// The text is taken apart in views: a reference that resolves builds no string.
void LoadContext::Resolve(const PendingReference& reference) {
    auto fail = [&](const std::string& reason) { _errors.Add(*reference.file, reference.path, reason); };
    // "#hero/Rig/Arm:Light" splits into the id "hero", the path "Rig/Arm" and the type "Light".
    // Without a colon or a slash, substr up to npos takes the whole rest.
    const std::string_view body = std::string_view(reference.text).substr(1);
    const std::size_t colon = body.find(':');
    const std::string_view objectPart = body.substr(0, colon);
    const std::string_view typeName = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
    const std::size_t slash = objectPart.find('/');
    const std::string_view id = objectPart.substr(0, slash);
    const auto found = reference.scope->objects.find(id);
    if (found == reference.scope->objects.end()) {
        fail("reference '" + reference.text + "': no object with id '" + std::string(id) + "'");
        return;
    }
    SceneObject* object = found->second;
    if (slash != std::string_view::npos) {
        Transform* below = object->GetTransform().Find(objectPart.substr(slash + 1));
        if (below == nullptr) {
            fail("reference '" + reference.text + "': '" + std::string(id) + "' has no descendant '" +
                 std::string(objectPart.substr(slash + 1)) + "'");
            return;
        }
        object = &below->Object();
    }
    // Stays null when the text names no type; the binder then chooses a component itself.
    Component* named = nullptr;
    if (colon != std::string_view::npos) {
        const TypeInfo* type = _types->Find(typeName);
        if (type == nullptr) {
            fail("reference '" + reference.text + "': unknown component type '" + std::string(typeName) + "'");
            return;
        }
        // The first match in component order wins, so a second component of the same type on one
        // object cannot be named this way.
        for (const auto& component : object->Components()) {
            if (type->IsInstance(*component)) {
                named = component.get();
                break;
            }
        }
        if (named == nullptr) {
            fail("reference '" + reference.text + "': object '" + object->Path() + "' has no " + std::string(typeName));
            return;
        }
    }
    std::string reason;
    if (!reference.binder(*object, named, reason)) {
        fail("reference '" + reference.text + "': " + reason);
    }
}

}  // namespace platform
