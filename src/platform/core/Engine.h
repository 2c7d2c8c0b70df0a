#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/PlacementClock.h"
#include "platform/core/PointerQueue.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/AssetLibrary.h"
#include "platform/data/TypeRegistry.h"
#include "platform/io/Log.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Random.h"
#include "platform/io/Trace.h"

namespace platform {

struct EngineSettings {
    std::filesystem::path assetsRoot;
    std::filesystem::path prefsFile;           // empty: PreferenceStore::DefaultPath()
    Vec2 screenSize{1080.0f, 1920.0f};         // pixels; a portrait phone
    std::ostream* traceStream = nullptr;       // no trace when null
    std::vector<std::string> traceKinds;       // empty: every kind
    bool logToStandardError = true;
};

// The engine of one run: the clocks, input, the services, the loaded scenes and the frame.
class Engine {
public:
    explicit Engine(EngineSettings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& GetTime() { return _time; }
    Keyboard& GetKeyboard() { return _keyboard; }
    PointerQueue& Pointer() { return _pointer; }
    Trace& GetTrace() { return _trace; }
    Log& GetLog() { return _log; }
    Random& GetRandom() { return _random; }
    PreferenceStore& Prefs() { return _prefs; }
    TypeRegistry& Types() { return _types; }
    AssetLibrary& Assets() { return _assets; }
    RoutineScheduler& Routines() { return _routines; }
    Lifecycle& GetLifecycle() { return _lifecycle; }
    SceneManager& Scenes() { return _scenes; }
    PlacementClock& Placements() { return _placements; }
    const EngineSettings& Settings() const { return _settings; }

    Vec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(Vec2 pixels) { _screenSize = pixels; }

    // The camera the game aims and taps through; set by the render layer's cameras.
    Component* MainCamera() const { return _mainCamera; }
    void SetMainCamera(Component* camera) { _mainCamera = camera; }

    template <class T, class... Args>
    T& AddService(Args&&... args) {
        auto service = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *service;
        _services.push_back(std::move(service));
        return added;
    }
    template <class T>
    T* Service() const {
        for (const auto& service : _services) {
            if (auto* typed = dynamic_cast<T*>(service.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<EngineService>>& Services() const { return _services; }

    // One frame of `realDelta` seconds (clamped to 1/3 s), in the fixed order of phases:
    // physics steps, pointer input and every-frame calls, frame and time routines, animation,
    // late every-frame calls, then a requested scene load.
    void Tick(double realDelta);
    std::uint64_t PhysicsStepCount() const { return _physicsSteps; }

    // The single component of a type, or all of them, on objects active in the hierarchy of the
    // loaded scene and of the objects kept across loads.
    template <class T>
    T* FindComponent() const {
        T* found = nullptr;
        _scenes.ForEachLoadedObject([&found](SceneObject& object) {
            if (found == nullptr && object.ActiveInHierarchy()) {
                found = object.GetComponent<T>();
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> found;
        _scenes.ForEachLoadedObject([&found](SceneObject& object) {
            if (object.ActiveInHierarchy()) {
                for (T* component : object.GetComponents<T>()) {
                    found.push_back(component);
                }
            }
        });
        return found;
    }

private:
    void RunPhysicsSteps();

    EngineSettings _settings;
    Trace _trace;
    Log _log;
    Time _time;
    Keyboard _keyboard;
    PointerQueue _pointer;
    Random _random;
    PreferenceStore _prefs;
    TypeRegistry _types;
    AssetLibrary _assets;
    RoutineScheduler _routines;
    Lifecycle _lifecycle;
    PlacementClock _placements;
    std::vector<std::unique_ptr<EngineService>> _services;
    SceneManager _scenes;
    Vec2 _screenSize;
    Component* _mainCamera = nullptr;
    double _physicsAccumulator = 0.0;
    std::uint64_t _physicsSteps = 0;
};

}  // namespace platform
