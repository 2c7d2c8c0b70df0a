#pragma once

#include <string>

// Scene snippets for enemies and hostages built of primitives, over the materials and animation
// sets in tests/fixtures/characters. Every character has a body renderer with a white and a red
// slot (shared material assets), a hair style, a face showing the living face of its one skin, and
// a lower and an upper spine bone (side by side, so that each one's bending can be seen alone).
namespace characters_test {

inline const std::string Assets = STILLSHOT_TEST_FIXTURES "/characters";

inline std::string Hub() {
    return R"({"name": "Hub", "components": [{"type": "EventsManager"}]})";
}

// The look shared by enemies and hostages, as the children and the customizer of object `id`.
inline std::string Customizer(const std::string& id, const std::string& extra = "") {
    return R"({"type": "CharacterCustomizer", "CharacterAnimator": "#)" + id + R"(:AnimationController",
               "SkinRenderer": "#)" +
           id + R"(/Body:SkinnedMeshRenderer",
               "Hairs": ["#)" +
           id + R"(/Hair:CustomizeHair"], "HairColors": [[0.1, 0.2, 0.05, 1]],
               "Skins": ["#)" +
           id + R"(/Skin:CustomizeSkin"],
               "FaceMesh": "#)" +
           id + R"(/Face:MeshRenderer", "FaceRenderer": "#)" + id + R"(/Face:MeshRenderer")" + extra + "}";
}

inline std::string LookChildren(const std::string& id) {
    return R"(
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "_mesh": "Capsule",
            "_materials": ["materials/White.json", "materials/Red.json"]}]},
        {"name": "Hair", "position": [0, 1, 0], "components": [
            {"type": "MeshRenderer", "_mesh": "Sphere", "_materials": ["materials/Hair.json"]},
            {"type": "CustomizeHair", "_meshRenderer": "#)" +
           id + R"(/Hair:MeshRenderer",
             "_defaultMaterial": "materials/Hair.json"}]},
        {"name": "Face", "components": [{"type": "MeshRenderer", "_mesh": "Quad",
            "_materials": ["materials/FaceAlive.json"]}]},
        {"name": "Skin", "active": false, "components": [
            {"type": "SkinnedMeshRenderer", "_mesh": "Box", "_materials": ["materials/Red.json"]},
            {"type": "CustomizeSkin", "_skinRenderer": "#)" +
           id + R"(/Skin:SkinnedMeshRenderer",
             "_faceMesh": "Quad", "_faceMaterial": "materials/FaceAlive.json",
             "_faceDeathMaterial": "materials/FaceDead.json"}]},
        {"name": "Spine"},
        {"name": "Spine2", "position": [0, 0.5, 0]})";
}

// An enemy named `id` at `position` (JSON), facing +z. Its customizer names `firing` (a component
// reference) as the chosen weapon's firing system when given.
inline std::string EnemyObject(const std::string& id, const std::string& position, bool changeEmission = true,
                               const std::string& firing = "") {
    const std::string firingField = firing.empty() ? "" : R"(, "FiringSystem": ")" + firing + R"(")";
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "position": )" + position +
           R"(, "components": [
        {"type": "Enemy", "_combat": "#)" +
           id + R"(:EnemyCombat", "_customizer": "#)" + id +
           R"(:CharacterCustomizer", "_changeDeathColorEmission": )" + (changeEmission ? "true" : "false") +
           R"(},
        {"type": "EnemyCombat", "_animator": "#)" +
           id + R"(:AnimationController",
         "_spine": "#)" +
           id + R"(/Spine", "_spine2": "#)" + id + R"(/Spine2",
         "_attentionRotationSpeed": 2, "_firefightRotationSpeed": 6},
        )" +
           Customizer(id, firingField) + R"(,
        {"type": "AnimationController"},
        {"type": "TemporaryObject", "_automaticStart": false, "_lifetime": 1}],
      "children": [)" +
           LookChildren(id) + "]}";
}

}  // namespace characters_test
