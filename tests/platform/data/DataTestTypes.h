#pragma once

// Small component and asset types that exercise every kind of authored field, and an engine
// fixture that registers them in a bare platform::Engine over tests/fixtures/data.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/data/CallList.h"
#include "platform/data/FieldTraits.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/TypeRegistry.h"
#include "platform/engine/Engine.h"
#include "support/TestEngine.h"

namespace datatest {

using platform::Json;

enum class Trajectory { Direct, BezierCurve, JumpCurve };

inline std::span<const std::string_view> EnumValueNames(Trajectory) {
    static constexpr std::array<std::string_view, 3> Names = {"Direct", "BezierCurve", "JumpCurve"};
    return Names;
}

// A note file: {"text": "..."}; counts how often a file was read, to show the library's cache.
class Note : public platform::Asset {
public:
    static constexpr const char* AssetKind = "a note";
    static inline int loads = 0;

    static std::shared_ptr<Note> LoadAsset(const platform::AssetSource& source,
                                           platform::LoadErrors& errors) {
        const auto document = platform::ReadJsonFile(source.file, source.name, errors);
        if (!document) {
            return nullptr;
        }
        if (!document->is_object() || !document->contains("text") || !(*document)["text"].is_string()) {
            errors.Add(source.name, "/text", "a note has a \"text\" string");
            return nullptr;
        }
        ++loads;
        auto note = std::make_shared<Note>();
        note->text = (*document)["text"].get<std::string>();
        return note;
    }

    std::string text;
};

// The target of references and calls; records what its methods were called with.
class Marker : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<Marker>& type) {
        type.Field("_value", &Marker::_value)
            .Method("Ping", &Marker::Ping)
            .Method("SetValue", &Marker::SetValue)
            .Method("Say", &Marker::Say)
            .Method("Scale", &Marker::Scale)
            .Method("Toggle", &Marker::Toggle);
    }

    void Ping() { calls.push_back("Ping"); }
    void SetValue(int value) {
        _value = value;
        calls.push_back("SetValue " + std::to_string(value));
    }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    void Scale(float factor) { calls.push_back("Scale " + std::to_string(factor)); }
    void Toggle(bool on) { calls.push_back(on ? "Toggle on" : "Toggle off"); }

    int _value = 0;
    std::vector<std::string> calls;
};

// Another behaviour, for references that name the wrong type.
class Other : public platform::Behaviour {
public:
    void Ping() { ++pings; }
    static void Reflect(platform::TypeBuilder<Other>& type) { type.Method("Ping", &Other::Ping); }
    int pings = 0;
};

// A component without an enabled flag.
class Plain : public platform::Component {
public:
    static void Reflect(platform::TypeBuilder<Plain>& type) { type.Field("_number", &Plain::_number); }
    float _number = 0.0f;
};

// A base type with a field and a method, and a kind of it registered with Register<Derived, Base>.
class Base : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<Base>& type) {
        type.Field("_baseValue", &Base::_baseValue).Method("Reset", &Base::Reset);
    }
    void Reset() { _baseValue = -1.0f; }
    float _baseValue = 0.0f;
};

class Derived : public Base {
public:
    static void Reflect(platform::TypeBuilder<Derived>& type) { type.Field("_own", &Derived::_own); }
    int _own = 0;
};

// Every kind of authored field.
class Probe : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<Probe>& type) {
        type.Field("_speed", &Probe::_speed)
            .Field("_weight", &Probe::_weight)
            .Field("_count", &Probe::_count)
            .Field("_flags", &Probe::_flags)
            .Field("_on", &Probe::_on)
            .Field("_label", &Probe::_label)
            .Field("_trajectory", &Probe::_trajectory)
            .Field("_size", &Probe::_size)
            .Field("_offset", &Probe::_offset)
            .Field("_turn", &Probe::_turn)
            .Field("_tint", &Probe::_tint)
            .Field("_mask", &Probe::_mask)
            .Field("_target", &Probe::_target)
            .Field("_marker", &Probe::_marker)
            .Field("_base", &Probe::_base)
            .Field("_weights", &Probe::_weights)
            .Field("_counts", &Probe::_counts)
            .Field("_labels", &Probe::_labels)
            .Field("_trajectories", &Probe::_trajectories)
            .Field("_points", &Probe::_points)
            .Field("_turns", &Probe::_turns)
            .Field("_tints", &Probe::_tints)
            .Field("_targets", &Probe::_targets)
            .Field("_markers", &Probe::_markers)
            .Field("_note", &Probe::_note)
            .Field("_notes", &Probe::_notes)
            .Field("_onClick", &Probe::_onClick)
            .Property("Doubled", &Probe::Doubled);
    }

    float Doubled() const { return _speed * 2.0f; }

    float _speed = 0.0f;
    double _weight = 0.0;
    int _count = 0;
    std::uint32_t _flags = 0;
    bool _on = false;
    std::string _label;
    Trajectory _trajectory = Trajectory::Direct;
    platform::Vec2 _size{0.0f};
    platform::Vec3 _offset{0.0f};
    platform::Quat _turn = platform::math::Identity();
    platform::Color _tint;
    platform::LayerMask _mask;
    platform::SceneObject* _target = nullptr;
    Marker* _marker = nullptr;
    Base* _base = nullptr;
    std::vector<float> _weights;
    std::vector<int> _counts;
    std::vector<std::string> _labels;
    std::vector<Trajectory> _trajectories;
    std::vector<platform::Vec3> _points;
    std::vector<platform::Quat> _turns;
    std::vector<platform::Color> _tints;
    std::vector<platform::SceneObject*> _targets;
    std::vector<Marker*> _markers;
    std::shared_ptr<const Note> _note;
    std::vector<std::shared_ptr<const Note>> _notes;
    platform::CallList _onClick;
};

// Fields with ranges and a rule between them: a window of time from _open to _close seconds.
class Window : public platform::Component {
public:
    static void Reflect(platform::TypeBuilder<Window>& type) {
        type.Field("_open", &Window::_open, platform::NumberRange::Between(0.0, 10.0))
            .Field("_close", &Window::_close, platform::NumberRange::Above(0.0, 10.0))
            .Field("_corners", &Window::_corners, platform::NumberRange::Between(-1.0, 1.0))
            .Rule("a window opens before it closes",
                  [](const Window& window) { return window._open < window._close; });
    }

    float _open = 0.0f;
    float _close = 1.0f;
    platform::Vec2 _corners{0.0f};
};

// A kind of Base that cannot work without an anchor and needs the base's field set as well.
class Tethered : public Base {
public:
    static void Reflect(platform::TypeBuilder<Tethered>& type) {
        type.Field("_anchor", &Tethered::_anchor).Required("_baseValue").Required("_anchor");
    }
    platform::SceneObject* _anchor = nullptr;
};

// An abstract kind: registered, but a file cannot create it.
class Shape : public platform::Behaviour {
public:
    virtual float Area() const = 0;
};

inline void RegisterTestTypes(platform::TypeRegistry& types) {
    types.Register<Marker>("Marker");
    types.Register<Other>("Other");
    types.Register<Plain>("Plain");
    types.Register<Probe>("Probe");
    types.Register<Base>("Base");
    types.Register<Derived, Base>("Derived");
    types.Register<Tethered, Base>("Tethered");
    types.Register<Shape>("Shape");
    types.Register<Window>("Window");
}

// A bare engine (no platform services) over tests/fixtures/data, with the test types registered.
class DataTest : public ::testing::Test {
protected:
    static constexpr const char* SceneFile = "scenes/Test.json";

    DataTest() : engine(Settings()) { RegisterTestTypes(engine.Types()); }

    platform::EngineSettings Settings() const {
        platform::EngineSettings settings;
        settings.assetsRoot = FixtureAssets();
        settings.prefsFile = folder.Path() / "prefs.json";
        settings.logToStandardError = false;
        return settings;
    }

    static std::filesystem::path FixtureAssets() {
        return std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "data";
    }

    // Builds a scene from JSON text into a fresh scene that is never run; false when refused.
    bool Build(const std::string& text) {
        errors = platform::LoadErrors();
        scene = std::make_unique<platform::Scene>(engine, engine.ForObjects(), "Test", -1);
        scene->SetBuilding(true);
        platform::SceneLoader loader(engine.Types(), engine.Assets());
        return loader.BuildScene(Json::parse(text), SceneFile, *scene, errors);
    }

    // One object "A" with one component of `type` whose fields are `fields`, beside objects that
    // references can name: "#a" (A, with children Child/Sub; Child has a Marker), "#b" (B, with an
    // Other only), "#m" (M, with a Marker).
    bool BuildWith(const std::string& type, const Json& fields) {
        Json component = fields;
        component["type"] = type;
        const Json document = {
            {"objects",
             {{{"id", "a"},
               {"name", "A"},
               {"components", {component}},
               {"children",
                {{{"name", "Child"},
                  {"components", {{{"type", "Marker"}, {"_value", 1}}}},
                  {"children", {{{"name", "Sub"}}}}}}}},
              {{"id", "b"}, {"name", "B"}, {"components", {{{"type", "Other"}}}}},
              {{"id", "m"}, {"name", "M"}, {"components", {{{"type", "Marker"}, {"_value", 2}}}}}}}};
        return Build(document.dump());
    }

    platform::SceneObject& Find(std::string_view path) const {
        platform::SceneObject* object = scene->Find(path);
        if (object == nullptr) {
            throw std::runtime_error("no object " + std::string(path));
        }
        return *object;
    }

    template <class T>
    T& Get(std::string_view path) const {
        T* component = Find(path).GetComponent<T>();
        if (component == nullptr) {
            throw std::runtime_error("no such component on " + std::string(path));
        }
        return *component;
    }

    // The field as `inspect` prints it.
    Json Written(const platform::Component& component, std::string_view field) {
        const platform::TypeInfo* type = engine.Types().Of(component);
        const platform::FieldInfo* info = type != nullptr ? type->FindField(field) : nullptr;
        if (info == nullptr) {
            throw std::runtime_error("no field " + std::string(field));
        }
        return info->write(component);
    }

    // The errors, one formatted line each.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const platform::LoadError& error : errors.All()) {
            lines.push_back(error.Format());
        }
        return lines;
    }

    testing_support::TemporaryFolder folder;
    platform::Engine engine;
    platform::LoadErrors errors;
    std::unique_ptr<platform::Scene> scene;
};

}  // namespace datatest
