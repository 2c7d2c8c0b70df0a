#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ObjectServices.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Engine;

// A loaded scene: it owns its objects, in creation order, and lists its roots. Nothing is destroyed
// during play; the whole scene goes at unload.
class Scene {
public:
    Scene(Engine& engine, const ObjectServices& services, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& GetEngine() const { return _engine; }
    const ObjectServices& Services() const { return _services; }
    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }

    // A new object under `parent` (a root when null). While the scene is being built no lifecycle
    // runs; afterwards the object's components come to life as they are added.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _objects; }
    std::vector<SceneObject*> Roots() const;
    // The first root of this name, then down a '/'-separated path of names.
    SceneObject* Find(std::string_view path) const;

    bool IsBuilding() const { return _building; }
    void SetBuilding(bool building) { _building = building; }

    // Hands the object and its subtree to another scene (objects kept across loads).
    void MoveTo(SceneObject& root, Scene& destination);

private:
    Engine& _engine;
    const ObjectServices& _services;
    std::string _name;
    int _buildIndex;
    bool _building = false;
    std::vector<std::unique_ptr<SceneObject>> _objects;
};

}  // namespace platform
