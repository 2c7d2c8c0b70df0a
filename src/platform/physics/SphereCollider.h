#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A ball of `_radius` (world units at unit scale) around the centre; the largest axis of the
// object's world scale sizes it.
class SphereCollider : public Collider {
public:
    static void Reflect(TypeBuilder<SphereCollider>& type);

    float Radius() const { return _radius; }

    std::unique_ptr<btConvexInternalShape> BuildShape() const override;
    void FitShape(btConvexInternalShape& shape, Vec3 scale) const override;

protected:
    Vec3 ClosestPointLocal(Vec3 localPoint, Vec3 scale) const override;

private:
    float _radius = 0.5f;
};

}  // namespace platform
