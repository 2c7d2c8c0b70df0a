/*
 * Resolves the watch requests once, when the service is built, and writes one record per watch at
 * each frame's end. The constructor turns type and property names into pointers or throws, so the
 * frame path compares no names of types or properties. The object itself is looked up by path for
 * each record, because it may appear or vanish during the run.
 */
#include "app/WatchTrace.h"

#include "app/ObjectDescription.h"
#include "app/UsageError.h"
#include "platform/engine/Engine.h"

namespace app {

namespace {

const platform::PropertyInfo* FindProperty(const platform::TypeInfo& type, const std::string& name) {
    for (const platform::PropertyInfo* property : type.AllProperties()) {
        if (property->name == name) {
            return property;
        }
    }
    return nullptr;
}

std::string Named(const WatchRequest& request) {
    return "--watch '" + request.path + ":" + request.type + "." + request.property + "'";
}

// Each coordinate as its float's shortest decimal, as every traced float reads.
nlohmann::ordered_json Decimals(platform::Vec3 value) {
    return {platform::Trace::Decimal(value.x), platform::Trace::Decimal(value.y),
            platform::Trace::Decimal(value.z)};
}

}  // namespace

WatchTrace::WatchTrace(platform::Engine& engine, const std::vector<WatchRequest>& watches) : _engine(engine) {
    for (const WatchRequest& request : watches) {
        Watch watch{request.path};
        // Without a type the watch covers the pose alone: both pointers stay null, and WriteRecord
        // tests `property` to leave "value" out.
        if (!request.type.empty()) {
            watch.type = engine.Types().Find(request.type);
            if (watch.type == nullptr) {
                throw UsageError{Named(request) + ": no component type is named '" + request.type + "'"};
            }
            watch.property = FindProperty(*watch.type, request.property);
            if (watch.property == nullptr) {
                throw UsageError{Named(request) + ": " + request.type + " has no property '" +
                                 request.property + "'"};
            }
        }
        _watches.push_back(std::move(watch));
    }
}

void WatchTrace::OnEndOfFrame() {
    // Asked before the loop, so that a trace without watch records costs no object lookups.
    if (!_engine.GetTrace().Wants("watch")) {
        return;
    }
    for (const Watch& watch : _watches) {
        WriteRecord(watch);
    }
}

void WatchTrace::WriteRecord(const Watch& watch) {
    const platform::SceneObject* object = FindLoadedObject(_engine, watch.path);
    if (object == nullptr) {
        _engine.GetTrace().Write("watch", {{"object", watch.path}, {"missing", true}});
        return;
    }
    const platform::Transform& transform = object->GetTransform();
    nlohmann::ordered_json fields = {{"object", watch.path},
                                     {"position", Decimals(transform.Position())},
                                     {"rotation", Decimals(transform.EulerAngles())}};
    if (watch.property != nullptr) {
        fields["value"] = ReadValue(watch, *object);
    }
    _engine.GetTrace().Write("watch", std::move(fields));
}

// The first component that is an instance of the type supplies the value, so a second one of the
// same type is not read. Called only for a watch with a property, whose type is then set too.
platform::Json WatchTrace::ReadValue(const Watch& watch, const platform::SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (watch.type->IsInstance(*component)) {
            return watch.property->read(*component);
        }
    }
    return nullptr;
}

}  // namespace app
