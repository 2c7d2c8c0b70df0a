/*
 * Owns a scene's objects in one flat list, while the tree lives in their transforms: a root is an
 * object whose transform has no parent. Finding roots and moving a subtree therefore scan the
 * whole list.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace platform {

Scene::Scene(Engine& engine, const ObjectServices& services, std::string name, int buildIndex)
    : _engine(engine), _services(services), _name(std::move(name)), _buildIndex(buildIndex) {}

// Runs before the members are destroyed, so the lifecycle forgets the scene while its objects
// still exist.
Scene::~Scene() { _services.lifecycle.Forget(*this); }

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    _objects.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& object = *_objects.back();
    if (parent != nullptr) {
        object.GetTransform().SetParent(parent, false);
    }
    return object;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    for (const auto& object : _objects) {
        if (object->GetTransform().Parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

SceneObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& object : _objects) {
        if (object->GetTransform().Parent() == nullptr && object->Name() == rootName) {
            if (slash == std::string_view::npos) {
                return object.get();
            }
            // Roots may share a name: when the rest of the path is not under this one, the scan
            // goes on to the next.
            if (Transform* found = object->GetTransform().Find(path.substr(slash + 1))) {
                return &found->Object();
            }
        }
    }
    return nullptr;
}

void Scene::MoveTo(SceneObject& root, Scene& destination) {
    // Without this, the loop below would append to the list it is walking.
    if (&destination == this) {
        return;
    }
    // Keeps creation order on both sides: from A, c1, B, c2, with c1 and c2 below the root, A, B
    // stay and c1, c2 are appended in that order.
    auto moving = std::stable_partition(_objects.begin(), _objects.end(), [&root](const auto& object) {
        return !object->GetTransform().IsDescendantOf(root.GetTransform());
    });
    for (auto it = moving; it != _objects.end(); ++it) {
        (*it)->_scene = &destination;
        destination._objects.push_back(std::move(*it));
    }
    // Only emptied pointers remain here, so erasing them destroys no object.
    _objects.erase(moving, _objects.end());
}

}  // namespace platform
