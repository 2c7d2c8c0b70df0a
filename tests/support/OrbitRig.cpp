/*
 * Builds a camera rig from bare scene objects and wires the controller to them through the type
 * registry, as loading a scene file would, so its fields need no test access. The constructor
 * makes the objects; Build adds the component, fills its fields from JSON values, resolves the
 * references and runs one frame.
 */
#include "support/OrbitRig.h"

#include <gtest/gtest.h>

#include "platform/data/LoadContext.h"
#include "platform/data/TypeRegistry.h"

namespace testing_support {

namespace {

// Stands in for the render layer's camera: the main camera is only a designated component here.
struct CameraPlaceholder : platform::Behaviour {};

}  // namespace

// The order of the members in the struct matters: axis must exist before camera takes it as
// parent.
OrbitRig::OrbitRig(TestEngine& engine)
    : world(engine),
      axis(world.Create("Pivot")),
      camera(world.Create("Camera", &axis)),
      raisedCamera(world.Create("RaisedCamera")),
      raisedAxis(world.Create("RaisedAxis")),
      defaultCamera(world.Create("DefaultCamera")),
      defaultAxis(world.Create("DefaultAxis")) {}

game::SpiralCameraContoller& OrbitRig::Build(float axisSpeed, float cameraSpeed) {
    world.engine->SetMainCamera(&camera.AddComponent<CameraPlaceholder>());
    const platform::TypeInfo* type = world.engine->Types().Find("SpiralCameraContoller");
    platform::SceneObject& holder = world.Create("Orbit");
    // The holder stays inactive until its fields are read and resolved, so the component first
    // becomes active fully wired.
    holder.SetActive(false);
    platform::Component& component = holder.Attach(type->create(), &type->name);
    platform::LoadErrors errors;
    platform::LoadContext context(world.engine->Types(), world.engine->Assets(), "rig", errors);
    const std::pair<const char*, platform::SceneObject*> markers[] = {
        {"_cameraAxis", &axis},
        {"_raisedCameraPosition", &raisedCamera},
        {"_raisedAxisRotation", &raisedAxis},
        {"_defaultCameraPosition", &defaultCamera},
        {"_defaultAxisRotation", &defaultAxis}};
    for (const auto& [field, object] : markers) {
        // Entering the object under its own name gives the reference text a target: "#Pivot" for
        // _cameraAxis finds the entry "Pivot" when ResolveReferences runs.
        context.Scope().objects[object->Name()] = object;
        type->FindField(field)->read(component, "#" + object->Name(), context);
    }
    type->FindField("_axisSpeed")->read(component, axisSpeed, context);
    type->FindField("_cameraSpeed")->read(component, cameraSpeed, context);
    context.ResolveReferences();
    EXPECT_TRUE(errors.Empty()) << errors.Format();
    holder.SetActive(true);
    world.Frames(1);
    return static_cast<game::SpiralCameraContoller&>(component);
}

}  // namespace testing_support
