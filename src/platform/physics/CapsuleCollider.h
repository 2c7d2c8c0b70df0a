#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule around the centre: `_height` is its whole length (caps included) along the object's
// axis `_direction` (0 = x, 1 = y, 2 = z), `_radius` that of its round body, both in world units at
// unit scale. The scale along the axis sizes the height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
public:
    static void Reflect(TypeBuilder<CapsuleCollider>& type);

    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }

    std::unique_ptr<btConvexInternalShape> BuildShape() const override;
    void FitShape(btConvexInternalShape& shape, Vec3 scale) const override;

protected:
    Vec3 ClosestPointLocal(Vec3 localPoint, Vec3 scale) const override;

private:
    int Axis() const;
    // Radius and half the length of the straight part between the caps, at `scale`.
    float ScaledRadius(Vec3 scale) const;
    float ScaledHalfSegment(Vec3 scale) const;

    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace platform
