/*
 * Converts between world space and the screen for a perspective camera, and joins the render
 * service while the camera is enabled. The point conversions work in a camera-local frame with +z
 * forward, built from position and rotation alone. They scale by the tangent of half the field of
 * view, and by the aspect in x. Only the view matrix flips z, for GL.
 */
#include "platform/render/Camera.h"

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/render/RenderService.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 3> ClearNames{"SolidColor", "DepthOnly", "Nothing"};

// A point in the eye's plane has no screen position; it is taken as just in front of it.
constexpr float MinProjectedDepth = 1e-6f;

}  // namespace

std::span<const std::string_view> EnumValueNames(CameraClear) {
    return ClearNames;
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    // The upper bound keeps half the angle at 89.5 degrees or less, where the tangent is still
    // finite (about 115).
    type.Field("_fieldOfView", &Camera::_fieldOfView, NumberRange::Above(0.0, 179.0))    // degrees, vertical
        .Field("_nearClipPlane", &Camera::_nearClipPlane, NumberRange::Above(0.0, 1e6))  // world units
        .Field("_farClipPlane", &Camera::_farClipPlane, NumberRange::Above(0.0, 1e6))    // world units
        .Field("_cullingMask", &Camera::_cullingMask)
        .Field("_depth", &Camera::_depth)
        .Field("_clearMode", &Camera::_clearMode)
        .Field("_backgroundColor", &Camera::_backgroundColor)
        .Field("_mainCamera", &Camera::_mainCamera)
        .Rule("the near clip plane lies nearer than the far one",
              [](const Camera& camera) { return camera._nearClipPlane < camera._farClipPlane; });
}

Camera* Camera::Main(const Engine& engine) {
    return dynamic_cast<Camera*>(engine.MainCamera());
}

Vec2 Camera::ScreenSize() const {
    return GetEngine().ScreenSize();
}

float Camera::Aspect() const {
    const Vec2 size = ScreenSize();
    // A screen without height counts as square, so the projection never divides by zero here.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

float Camera::TanHalfFieldOfView() const {
    return std::tan(glm::radians(_fieldOfView) * 0.5f);
}

Mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const Mat4 cameraToWorld =
        glm::translate(Mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    // A point 5 units ahead is at z = 5 in the camera's frame and at z = -5 after the mirror,
    // where GL looks.
    const Mat4 mirrorZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    return mirrorZ * glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(_fieldOfView), Aspect(), _nearClipPlane, _farClipPlane);
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
    const Vec2 size = ScreenSize();
    const Vec2 ndc = screenPoint / size * 2.0f - 1.0f;
    const float tanHalf = TanHalfFieldOfView();
    // With a 90 degree view on an 800x600 screen, pixel (600, 300) gives ndc (0.5, 0) and local
    // (0.667, 0, 1).
    const Vec3 local{ndc.x * tanHalf * Aspect(), ndc.y * tanHalf, 1.0f};
    const Transform& transform = GetTransform();
    // Because local.z is 1, scaling by the near distance puts the origin exactly on the near
    // plane. The direction is normalised separately, since local is longer than 1 away from the
    // centre.
    return Ray{transform.Position() + transform.Rotation() * (local * _nearClipPlane),
               glm::normalize(transform.Rotation() * local)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 worldPoint) const {
    const Transform& transform = GetTransform();
    const Vec3 local = glm::inverse(transform.Rotation()) * (worldPoint - transform.Position());
    // A negative depth keeps its sign, which mirrors x and y for points behind the camera.
    const float depth = std::abs(local.z) < MinProjectedDepth ? MinProjectedDepth : local.z;
    const float tanHalf = TanHalfFieldOfView();
    const Vec2 ndc{local.x / (depth * tanHalf * Aspect()), local.y / (depth * tanHalf)};
    const Vec2 pixels = (ndc + 1.0f) * 0.5f * ScreenSize();
    // Returns the true depth, not the substituted one, so that the sign still tells front from
    // behind.
    return {pixels.x, pixels.y, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screenPoint) const {
    const Vec2 ndc = Vec2(screenPoint) / ScreenSize() * 2.0f - 1.0f;
    const float tanHalf = TanHalfFieldOfView();
    // Multiplying by the depth undoes the division in WorldToScreenPoint.
    const Vec3 local{ndc.x * tanHalf * Aspect() * screenPoint.z, ndc.y * tanHalf * screenPoint.z,
                     screenPoint.z};
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * local;
}

void Camera::OnEnabled() {
    _renderer.Join(*this);
}

void Camera::OnDisabled() {
    _renderer.Leave(*this);
}

}  // namespace platform
