/*
 * Sets up physics for an engine: it registers the component types, reads the settings file,
 * falling back on defaults if that is faulty, and builds the world service from the result.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

PhysicsWorld& InstallPhysics(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.Register<RigidBody>("RigidBody");
    types.Register<Collider>("Collider");
    types.Register<BoxCollider, Collider>("BoxCollider");
    types.Register<SphereCollider, Collider>("SphereCollider");
    types.Register<CapsuleCollider, Collider>("CapsuleCollider");
    types.Register<CharacterJoint>("CharacterJoint");
    types.Register<HingeJoint>("HingeJoint");

    LoadErrors errors;
    PhysicsSettings settings = LoadPhysicsSettings(engine.Assets().Root() / PhysicsSettings::FileName,
                                                   PhysicsSettings::FileName, errors);
    // LoadPhysicsSettings has already returned whole defaults if anything is listed here, so the
    // problems only need logging and the installation goes on.
    for (const LoadError& error : errors.All()) {
        engine.GetLog().Error(error.Format() + " (the physics runs on its default settings)");
    }
    // The step length goes to the engine's clock as well as to the world, which gets it inside
    // settings.
    engine.GetTime().SetFixedDeltaTime(settings.fixedDeltaTime);
    return engine.AddService<PhysicsWorld>(engine, settings);
}

}  // namespace platform
