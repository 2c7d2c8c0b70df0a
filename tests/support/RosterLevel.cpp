/*
 * Generates a level scene as JSON text from a list of weapons, writes it with a build list, icons
 * and an optional saved level to temporary folders, and runs the game engine on it. The
 * constructor only writes files and makes the engine; Open loads the scenes and must come before
 * the object lookups. The JSON pieces refer to one another by "#id/path:Type" strings, so the ids,
 * names and component types chosen in one helper must match those in the others. Mark and Records
 * then read slices of the in-memory trace.
 */
#include "support/RosterLevel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/io/LoadErrors.h"
#include "support/JsonLines.h"
#include "support/TestEngine.h"
#include "ui/SwapWeaponMenu.h"
#include "weapons/SwapableWeapon.h"

namespace testing_support {

namespace {

const char* const Icons[] = {"IconPistol", "IconDualPistols", "IconKnife", "IconShotgun", "IconRifle"};
// Copies of the level listed after the manager scene, at build indices 1 to 8.
constexpr int LevelScenes = 8;

// Each weapon gives two sibling objects, the gun with its firing component and its model: "Knife"
// gives "Knife" and "Knife Model". The gun names itself as its launcher.
std::string Guns(const std::vector<RosterWeapon>& weapons) {
    std::string guns;
    for (const RosterWeapon& weapon : weapons) {
        const std::string firing = weapon.attachable ? "KnifeFiring" : "BulletFiring";
        guns += R"({"name": ")" + weapon.name + R"(", "components": [{"type": ")" + firing +
                R"(", "_attachableProjectiles": )" + (weapon.attachable ? "true" : "false") +
                R"(, "_launcher": "#guns/)" + weapon.name + R"("}]}, {"name": ")" + weapon.name +
                R"( Model"},)";
    }
    // Drops the comma after the last model, which JSON does not allow. This needs at least one
    // weapon, as an empty string has no character to remove.
    guns.pop_back();
    return guns;
}

// Builds two lists in one pass: the storage's references, such as "#weapons/Knife:SwapableWeapon",
// and the child objects they point to. Both follow the order of the given weapons.
std::string Roster(const std::vector<RosterWeapon>& weapons) {
    std::string list;
    std::string children;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const RosterWeapon& weapon = weapons[i];
        // Must pick the same type as Guns does, because the reference below names the gun's
        // component by it.
        const std::string firing = weapon.attachable ? "KnifeFiring" : "BulletFiring";
        list += std::string(i == 0 ? "" : ", ") + R"("#weapons/)" + weapon.name + R"(:SwapableWeapon")";
        // The icons repeat after the fifth weapon: index 5 gives 5 % 5 = 0, the pistol again.
        children += std::string(i == 0 ? "" : ", ") + R"({"name": ")" + weapon.name +
                    R"(", "components": [{"type": "SwapableWeapon", "_firingSystem": "#guns/)" + weapon.name +
                    ":" + firing + R"(", "_icon": "pictures/)" + Icons[i % std::size(Icons)] +
                    R"(.png", "_weaponModels": ["#guns/)" + weapon.name + R"( Model"], "_unlockLevel": )" +
                    std::to_string(weapon.unlockLevel) + "}]}";
    }
    return R"({"id": "weapons", "name": "Weapons", "components": [{"type": "SwapableWeaponStorage", "_weapons": [)" +
           list + R"(]}], "children": [)" + children + "]}";
}

// One side button with its icon and lock label as children. A click calls SwapWeapon on the menu
// with `change` as argument. The references start from the menu's id, so the button must be a
// direct child of "menu". The lock label starts inactive.
std::string SideButton(const std::string& name, int change) {
    const std::string id = "#menu/" + name;
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "LayoutTransform"}, {"type": "Image", "_color": [0.1, 0.5, 0.6, 1]},
      {"type": "CustomButton", "_actions": [{"target": "#menu:SwapWeaponMenu", "method": "SwapWeapon", "argument": )" +
           std::to_string(change) + R"(}]},
      {"type": "AnimationController"},
      {"type": "SwapWeaponButton", "_button": ")" +
           id + R"(:CustomButton", "_animator": ")" + id + R"(:AnimationController", "_buttonImage": ")" +
           id + R"(:Image", "_weaponIcon": ")" + id + R"(/Icon:Image", "_lockText": ")" + id +
           R"(/Lock:TextLabel",
       "_lockedButtonColor": [0.3, 0.3, 0.3, 0.9], "_lockedIconColor": [0.6, 0.6, 0.6, 0.5]}],
     "children": [
      {"name": "Icon", "components": [{"type": "LayoutTransform"}, {"type": "Image", "_color": [1, 1, 1, 1]}]},
      {"name": "Lock", "active": false, "components": [{"type": "LayoutTransform"}, {"type": "TextLabel", "_text": "locked"}]}]})";
}

// The names given to SideButton must match the paths in _rightButton and _leftButton. Left passes
// -1 to SwapWeapon and Right passes 1.
std::string MenuObject() {
    return R"({"id": "menu", "name": "Menu", "components": [{"type": "Canvas"},
      {"type": "SwapWeaponMenu", "_rightButton": "#menu/Right:SwapWeaponButton", "_leftButton": "#menu/Left:SwapWeaponButton"}],
     "children": [)" +
           SideButton("Left", -1) + ", " + SideButton("Right", 1) + "]}";
}

}  // namespace

// The engine is the last member, so it is destroyed before the trace stream and the folders that
// its settings point at.
RosterLevel::RosterLevel(const std::vector<RosterWeapon>& weapons, std::optional<int> savedLevel,
                         bool withMenu)
    : _savedLevel(savedLevel) {
    std::string build = R"({"scenes": ["scenes/Manager.json")";
    for (int level = 0; level < LevelScenes; ++level) {
        // All the entries name the same file, so the level is the same whichever index is loaded.
        build += R"(, "scenes/Level.json")";
    }
    _content.Write("build.json", build + "]}");
    _content.Write("scenes/Manager.json",
                   R"({"objects": [{"name": "Manager", "components": [{"type": "LevelManager"}]}]})");
    // The "guns" and "weapons" ids set here and in Roster are the roots of the weapon references.
    std::string level = R"({"name": "Level", "objects": [
      {"name": "Hub", "components": [{"type": "EventsManager"}]},
      {"id": "rig", "name": "Rig", "components": [{"type": "WeaponAnimEvents"},
        {"type": "SwapWeaponHandler", "_animEvents": "#rig:WeaponAnimEvents"}]},
      {"id": "guns", "name": "Guns", "children": [)" +
                        Guns(weapons) + "]}, " + Roster(weapons);
    if (withMenu) {
        level += ", " + MenuObject();
    }
    _content.Write("scenes/Level.json", level + "]}");
    std::filesystem::create_directories(_content.Path() / "pictures");
    for (const char* icon : Icons) {
        const std::string file = std::string(icon) + ".png";
        // The engine's assets root is the temporary folder, so the pictures that the roster names
        // must be copied there from the source assets.
        std::filesystem::copy_file(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "pictures" / file,
                                   _content.Path() / "pictures" / file);
    }
    if (savedLevel) {
        _home.Write("prefs.json", R"({"CurrentLevel": )" + std::to_string(*savedLevel) + "}");
    }
    platform::EngineSettings settings = QuietSettings(_home, _content.Path());
    settings.traceStream = &_trace;
    settings.traceKinds = {"event", "active", "anim", "text"};
    _engine = app::MakeGameEngine(std::move(settings));
}

// Loads the build list first, then the start scene. An ASSERT that fails returns from here, but
// the calling test goes on.
void RosterLevel::Open() {
    platform::LoadErrors errors;
    ASSERT_TRUE(_engine->Scenes().LoadBuildList(errors)) << errors.Format();
    // Index 0 is the manager scene, which needs frames to bring in the level; index 1 is the first
    // level scene itself.
    ASSERT_TRUE(_engine->Scenes().LoadNow(_savedLevel ? 0 : 1, errors)) << errors.Format();
    // Waits for the roster to appear in the active scene, for at most ten frames, so a load that
    // never comes fails the test instead of hanging it.
    for (int frame = 0; frame < 10 && _engine->Scenes().ActiveScene()->Find("Weapons") == nullptr; ++frame) {
        Frames(1);
    }
    ASSERT_NE(_engine->Scenes().ActiveScene()->Find("Weapons"), nullptr) << "the level never loaded";
    // One more frame lets the components of the level just found start.
    Frames(1);
}

void RosterLevel::Frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
        _engine->Tick(1.0 / 60.0);
    }
}

platform::SceneObject& RosterLevel::Object(const std::string& path) const {
    platform::SceneObject* object = _engine->Scenes().ActiveScene()->Find(path);
    EXPECT_NE(object, nullptr) << "no object " << path;
    return *object;
}

game::SwapableWeapon& RosterLevel::Weapon(const std::string& name) const {
    return *Object("Weapons/" + name).GetComponent<game::SwapableWeapon>();
}

game::SwapWeaponMenu& RosterLevel::Menu() const {
    return *Object("Menu").GetComponent<game::SwapWeaponMenu>();
}

// Flushes first, so that records still held back count as written before the mark and do not turn
// up in the next Records call.
void RosterLevel::Mark() {
    _engine->GetTrace().Flush();
    _mark = _trace.str().size();
}

// Reads from the mark to the end without moving it, so a second call returns the same records and
// any newer ones. With the mark at 500, parsing starts at character 500 of the trace.
std::vector<platform::Json> RosterLevel::Records(const std::string& kind) {
    _engine->GetTrace().Flush();
    const std::string text = _trace.str().substr(_mark);
    std::vector<platform::Json> records;
    for (const platform::Json& record : JsonLines(text)) {
        // A record without a "kind" reads as an empty string, so it is skipped for any kind that
        // is not empty.
        if (record.value("kind", "") == kind) {
            records.push_back(record);
        }
    }
    return records;
}

}  // namespace testing_support
