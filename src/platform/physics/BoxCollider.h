#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A box of `_size` (world units at unit scale, along the object's axes) around the centre.
class BoxCollider : public Collider {
public:
    static void Reflect(TypeBuilder<BoxCollider>& type);

    Vec3 Size() const { return _size; }

    std::unique_ptr<btConvexInternalShape> BuildShape() const override;
    void FitShape(btConvexInternalShape& shape, Vec3 scale) const override;

protected:
    Vec3 ClosestPointLocal(Vec3 localPoint, Vec3 scale) const override;

private:
    Vec3 _size{1.0f};
};

}  // namespace platform
