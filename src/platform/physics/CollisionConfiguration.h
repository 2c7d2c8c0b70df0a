#pragma once

#include <memory>

#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

namespace platform::physics {

// Bullet's default collision configuration, with one shortcut in front of its general convex pair
// test (GJK between a box, a capsule, a sphere or any other convex shape, where no dedicated test
// applies). A ragdoll's bones overlap one another's bounds through most of a fall without touching:
// those pairs keep a contact manifold with no point, and the test would run for each of them at
// every step to find them apart again. A pair whose manifold is empty and whose shapes lie farther
// apart than the manifold's contact breaking threshold (Bullet keeps no point found farther apart
// than that) by spheres that hold them (tight about a sphere, a capsule or a box) skips that step's
// test, which could have found nothing. The manifold is made by the first test as before and
// contact points come from the same tests as before, so the simulation is the same to the bit.
class CollisionConfiguration : public btDefaultCollisionConfiguration {
public:
    explicit CollisionConfiguration(const btDefaultCollisionConstructionInfo& sizes);
    ~CollisionConfiguration() override;
    CollisionConfiguration(const CollisionConfiguration&) = delete;
    CollisionConfiguration& operator=(const CollisionConfiguration&) = delete;

    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int proxyType0, int proxyType1) override;

private:
    class ApartFirst;
    class ApartFirstCreateFunc;

    std::unique_ptr<ApartFirstCreateFunc> _apartFirst;
};

}  // namespace platform::physics
