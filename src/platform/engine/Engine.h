#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Keyboard.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/ObjectServices.h"
#include "platform/core/PlacementClock.h"
#include "platform/core/PointerQueue.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/AssetLibrary.h"
#include "platform/data/TypeRegistry.h"
#include "platform/engine/EngineService.h"
#include "platform/engine/SceneManager.h"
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
    // Hash every record of the run but those of `unhashedKinds`, from the first one on (Trace::Hash).
    bool hashTrace = false;
    std::vector<std::string> unhashedKinds;
    bool logToStandardError = true;
    // At most this many physics steps a frame (1 or more); past it the frame lets the rest of its
    // scaled time go and traces a `physics` record. None: every due step runs, so a run with a fixed
    // frame delta stays exact at any delta and time scale. Only frames that follow a wall clock want
    // a cap: a slow frame there would otherwise owe more steps, and take longer, frame after frame.
    std::optional<int> maxPhysicsStepsPerFrame;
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
    // What the scenes' objects reach of this engine from the core layer.
    const ObjectServices& ForObjects() const { return _forObjects; }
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
    // Runs a service added to this engine in `phase`, after the services placed there before it.
    // Services are placed while the engine is set up, never during a frame.
    void RunInPhase(FramePhase phase, EngineService& service);
    // The services of a phase, in the order they run.
    const std::vector<EngineService*>& ServicesIn(FramePhase phase) const {
        return _phaseServices[static_cast<std::size_t>(phase)];
    }

    // One frame of `realDelta` seconds (clamped to 1/3 s), phase by phase (listed in Engine.cpp).
    void Tick(double realDelta);

    // The pause: from the next frame on, the world stands still (no physics step, no every-frame or
    // late-frame call, no routine resumed, no scaled or waited time gathered, no animation but the
    // UI's) while input, the UI's pointer dispatch and its click actions go on. The time scale is
    // left alone. A scene load ends the pause. Each change is traced (`pause`, `value`).
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }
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
    static constexpr std::size_t FramePhaseCount = static_cast<std::size_t>(FramePhase::EndOfFrame) + 1;

    void RunServices(FramePhase phase);
    void RunPhysicsSteps();
    void CompletePhysicsSteps();
    // The world's part of a frame, in its phases: steps, every-frame calls, routines, animation.
    void RunWorldFrame();
    // A paused frame's part: the UI's input and animation only.
    void RunPausedFrame();
    // Past the step cap: the frame's remaining scaled time is let go and traced.
    void DropPhysicsBacklog(int stepsRun);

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
    ObjectServices _forObjects;
    std::vector<std::unique_ptr<EngineService>> _services;
    std::array<std::vector<EngineService*>, FramePhaseCount> _phaseServices;
    SceneManager _scenes;
    Vec2 _screenSize;
    Component* _mainCamera = nullptr;
    double _physicsAccumulator = 0.0;
    std::uint64_t _physicsSteps = 0;
    bool _paused = false;  // as asked; each frame takes it as it begins
};

}  // namespace platform
