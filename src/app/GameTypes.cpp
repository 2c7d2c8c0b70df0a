/*
 * Fills the type registry with the game's component types, each under a string name and, where it
 * has one, with its base type. The calls run once, top to bottom, on the registry of a new engine,
 * and their order matters wherever a base is named. Other code can then look a type up by its
 * string, as the level map does with "Barrel" and "Box", so a name here is a key and not just a
 * label.
 */
#include "app/GameTypes.h"

#include "camera/DeathCameraController.h"
#include "camera/LightRotation.h"
#include "camera/RotateToCamera.h"
#include "camera/SpiralCameraContoller.h"
#include "characters/Character.h"
#include "characters/CharacterCustomizer.h"
#include "characters/CustomizeElement.h"
#include "characters/CustomizeHair.h"
#include "characters/CustomizeSkin.h"
#include "characters/CustomizeWeapon.h"
#include "characters/Enemy.h"
#include "characters/EnemyCombat.h"
#include "characters/Hostage.h"
#include "characters/HostageEmotes.h"
#include "characters/Target.h"
#include "characters/TrainingDummy.h"
#include "combat/AimPointsHandler.h"
#include "combat/CombatTutorial.h"
#include "combat/Player.h"
#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimEvents.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/ButtonsActions.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "flow/TapHandler.h"
#include "path/BezierPoint.h"
#include "path/MoveAndAnimSpeedRatio.h"
#include "path/PlayerMovementController.h"
#include "path/PlayerRotateController.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "physics/Barrel.h"
#include "physics/BodyPart.h"
#include "physics/Box.h"
#include "physics/BoxShatter.h"
#include "physics/Explosion.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/data/TypeRegistry.h"
#include "ui/CustomButton.h"
#include "ui/DefeatMenu.h"
#include "ui/LevelTitle.h"
#include "ui/Menu.h"
#include "ui/MenusController.h"
#include "ui/PauseMenu.h"
#include "ui/SwapWeaponButton.h"
#include "ui/SwapWeaponMenu.h"
#include "ui/VictoryMenu.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/BulletProjectile.h"
#include "weapons/FiringSystem.h"
#include "weapons/HitEffectPool.h"
#include "weapons/KnifeFiring.h"
#include "weapons/KnifePool.h"
#include "weapons/KnifeProjectile.h"
#include "weapons/ParticleFiring.h"
#include "weapons/Projectile.h"
#include "weapons/ShootTest.h"
#include "weapons/SwapWeaponHandler.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"
#include "weapons/TemporaryObject.h"

namespace app {

// One block a game folder. A base type is registered before the types built on it, which take on
// its fields.
void RegisterGameTypes(platform::TypeRegistry& types) {
    // None of the types in this block names a base, so their order among themselves is free.
    types.Register<game::ButtonsActions>("ButtonsActions");
    types.Register<game::EventsManager>("EventsManager");
    types.Register<game::LevelManager>("LevelManager");
    types.Register<game::TapHandler>("TapHandler");

    types.Register<game::BezierPoint>("BezierPoint");
    types.Register<game::MoveAndAnimSpeedRatio>("MoveAndAnimSpeedRatio");
    types.Register<game::PlayerMovementController>("PlayerMovementController");
    types.Register<game::PlayerRotateController>("PlayerRotateController");
    types.Register<game::Waypoint>("Waypoint");
    types.Register<game::WaypointsHandler>("WaypointsHandler");

    // Player has its header in the combat folder but is not registered in this block: it builds on
    // Character, which comes only in the next one.
    types.Register<game::AimPointsHandler>("AimPointsHandler");
    types.Register<game::CombatTutorial>("CombatTutorial");
    types.Register<game::PlayerAttackController>("PlayerAttackController");
    types.Register<game::WeaponAnimEvents>("WeaponAnimEvents");
    types.Register<game::WeaponAnimatorController>("WeaponAnimatorController");

    // The root of the longest chain here. Target comes first, then Character on top of it, then
    // Player, Enemy, Hostage and TrainingDummy on top of Character; an Enemy so takes on the
    // fields of Target by way of Character. Moving one of the four above Character would break the
    // chain.
    types.Register<game::Target>("Target");
    types.Register<game::Character, game::Target>("Character");
    types.Register<game::Player, game::Character>("Player");
    types.Register<game::CharacterCustomizer>("CharacterCustomizer");
    // The hair, skin and weapon types take their shared fields from this one. CharacterCustomizer
    // and EnemyCombat name no base and could stand anywhere in the block.
    types.Register<game::CustomizeElement>("CustomizeElement");
    types.Register<game::CustomizeHair, game::CustomizeElement>("CustomizeHair");
    types.Register<game::CustomizeSkin, game::CustomizeElement>("CustomizeSkin");
    types.Register<game::CustomizeWeapon, game::CustomizeElement>("CustomizeWeapon");
    types.Register<game::Enemy, game::Character>("Enemy");
    types.Register<game::EnemyCombat>("EnemyCombat");
    types.Register<game::Hostage, game::Character>("Hostage");
    types.Register<game::HostageEmotes>("HostageEmotes");
    types.Register<game::TrainingDummy, game::Character>("TrainingDummy");

    // Base of the three firing types that follow. A new kind of firing belongs below this line and
    // has to name FiringSystem as its second template argument, or the inherited fields are not
    // taken on.
    types.Register<game::FiringSystem>("FiringSystem");
    types.Register<game::BulletFiring, game::FiringSystem>("BulletFiring");
    types.Register<game::KnifeFiring, game::FiringSystem>("KnifeFiring");
    types.Register<game::ParticleFiring, game::FiringSystem>("ParticleFiring");
    // Base of the bullet and knife projectiles. The pools name no base, so they do not depend on
    // it for their place.
    types.Register<game::Projectile>("Projectile");
    types.Register<game::BulletProjectile, game::Projectile>("BulletProjectile");
    types.Register<game::KnifeProjectile, game::Projectile>("KnifeProjectile");
    types.Register<game::BulletPool>("BulletPool");
    types.Register<game::HitEffectPool>("HitEffectPool");
    types.Register<game::KnifePool>("KnifePool");
    types.Register<game::ShootTest>("ShootTest");
    types.Register<game::SwapableWeapon>("SwapableWeapon");
    types.Register<game::SwapableWeaponStorage>("SwapableWeaponStorage");
    types.Register<game::SwapWeaponHandler>("SwapWeaponHandler");
    types.Register<game::TemporaryObject>("TemporaryObject");

    // Builds on Target from the characters' block, so this block has to stay below that one. The
    // level map finds barrels by this very string; under another string its lookup would miss,
    // leaving it only the objects' names to go by.
    types.Register<game::Barrel, game::Target>("Barrel");
    types.Register<game::BodyPart>("BodyPart");
    // The level map looks this type up by its string as well, so the two places must agree.
    types.Register<game::Box>("Box");
    types.Register<game::BoxShatter>("BoxShatter");
    types.Register<game::Explosion>("Explosion");
    types.Register<game::RagdollBone>("RagdollBone");
    types.Register<game::RagdollController>("RagdollController");

    types.Register<game::DeathCameraController>("DeathCameraController");
    types.Register<game::LightRotation>("LightRotation");
    types.Register<game::RotateToCamera>("RotateToCamera");
    // The string repeats the spelling of the class and its header; correcting it in one place only
    // would leave the registry key and the class name apart.
    types.Register<game::SpiralCameraContoller>("SpiralCameraContoller");

    types.Register<game::CustomButton>("CustomButton");
    types.Register<game::LevelTitle>("LevelTitle");
    // Must precede DefeatMenu and VictoryMenu, which build on it.
    types.Register<game::Menu>("Menu");
    types.Register<game::DefeatMenu, game::Menu>("DefeatMenu");
    types.Register<game::MenusController>("MenusController");
    // Registered without a base, unlike the defeat and victory menus, so it gets no fields from
    // Menu through the registry.
    types.Register<game::PauseMenu>("PauseMenu");
    types.Register<game::SwapWeaponButton>("SwapWeaponButton");
    types.Register<game::SwapWeaponMenu>("SwapWeaponMenu");
    types.Register<game::VictoryMenu, game::Menu>("VictoryMenu");
}

}  // namespace app
