#pragma once

#include <span>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/LayerMask.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/math/Ray.h"

namespace platform {

class RenderService;

class Engine;

// What a camera does to the picture before it draws: fill it with the background colour (and clear
// depth), clear only depth (a weapon camera drawn over the world camera), or nothing.
enum class CameraClear { SolidColor, DepthOnly, Nothing };

std::span<const std::string_view> EnumValueNames(CameraClear);

// A perspective view from the object's world pose (its scale is ignored), looking along its forward
// axis (+z) with +y up. The viewport is the whole screen of the run (Engine::ScreenSize); screen
// points are pixels from the bottom-left corner. Live cameras are drawn in ascending `_depth` order;
// a camera draws the renderers whose layer is in `_cullingMask`.
//
// A live camera with `_mainCamera` set is the engine's main camera (the one the game aims through);
// when it stops being live, the most recently enabled other live main camera takes over, or none.
class Camera : public Behaviour {
public:
    static void Reflect(TypeBuilder<Camera>& type);

    // The engine's main camera, or nullptr.
    static Camera* Main(const Engine& engine);

    float FieldOfView() const { return _fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClipPlane() const { return _nearClipPlane; }  // world units
    float FarClipPlane() const { return _farClipPlane; }    // world units
    LayerMask CullingMask() const { return _cullingMask; }
    float Depth() const { return _depth; }
    CameraClear ClearMode() const { return _clearMode; }
    const Color& BackgroundColor() const { return _backgroundColor; }
    bool IsMainCamera() const { return _mainCamera; }
    // Width ÷ height of the screen.
    float Aspect() const;

    // World to view space in the GL convention: x right, y up, the camera looking along −z. (The
    // world's +z-forward frame is mirrored in z on the way, so triangles wind the other way in view.)
    Mat4 ViewMatrix() const;
    // View to clip space for the run's screen: vertical field of view, the screen's aspect, the near
    // and far planes; normalised depth runs from −1 (near) to 1 (far).
    Mat4 ProjectionMatrix() const;

    // The ray from the near plane through the screen point, away from the camera.
    Ray ScreenPointToRay(Vec2 screenPoint) const;
    // x and y: the screen point in pixels; z: the depth along the view direction in world units
    // (negative behind the camera, where x and y are mirrored through the eye).
    Vec3 WorldToScreenPoint(Vec3 worldPoint) const;
    // The inverse: the world point at screen point (x, y) and depth z along the view direction.
    Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    Vec2 ScreenSize() const;
    // tan(vertical field of view / 2).
    float TanHalfFieldOfView() const;

    float _fieldOfView = 60.0f;
    float _nearClipPlane = 0.3f;
    float _farClipPlane = 1000.0f;
    LayerMask _cullingMask = LayerMask::All();
    float _depth = 0.0f;
    CameraClear _clearMode = CameraClear::SolidColor;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    bool _mainCamera = false;
    ServiceMembership<RenderService, Camera> _renderer;
};

}  // namespace platform
