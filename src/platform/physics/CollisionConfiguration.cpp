#include "platform/physics/CollisionConfiguration.h"

#include <cstddef>
#include <new>

#include <LinearMath/btPoolAllocator.h>
#include <btBulletCollisionCommon.h>

namespace platform::physics {

namespace {

// The centre and radius of a sphere holding the shape with its margin, in the shape's own frame:
// tight for the primitives about their origin (a sphere, a capsule's segment swept by its radius, a
// box's corners), else Bullet's sphere about the shape's bounding box.
void HoldingSphere(const btCollisionShape& shape, btVector3& centre, btScalar& radius) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            centre.setZero();
            radius = static_cast<const btSphereShape&>(shape).getRadius();
            return;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            centre.setZero();
            radius = capsule.getHalfHeight() + capsule.getRadius();
            return;
        }
        case BOX_SHAPE_PROXYTYPE:
            centre.setZero();
            radius = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin().length();
            return;
        default:
            shape.getBoundingSphere(centre, radius);
    }
}

// A lower bound of the distance between the two shapes' surfaces, world units: the distance of
// spheres that hold each shape with its margin.
btScalar SpheresGap(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b) {
    btVector3 centreA;
    btVector3 centreB;
    btScalar radiusA = 0.0f;
    btScalar radiusB = 0.0f;
    HoldingSphere(*a.getCollisionShape(), centreA, radiusA);
    HoldingSphere(*b.getCollisionShape(), centreB, radiusB);
    const btVector3 between = a.getWorldTransform() * centreA - b.getWorldTransform() * centreB;
    return between.length() - radiusA - radiusB;
}

}  // namespace

// The general convex pair test behind the shortcut; it owns the test it wraps, which Bullet made in
// the dispatcher's pool.
class CollisionConfiguration::ApartFirst : public btCollisionAlgorithm {
public:
    ApartFirst(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* test)
        : btCollisionAlgorithm(info), _test(test) {}

    ~ApartFirst() override {
        _test->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(_test);
    }

    ApartFirst(const ApartFirst&) = delete;
    ApartFirst& operator=(const ApartFirst&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override {
        if (!ProvablyApart(*body0Wrap, *body1Wrap)) {
            _test->processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo,
                                   btManifoldResult* resultOut) override {
        return _test->calculateTimeOfImpact(body0, body1, dispatchInfo, resultOut);
    }

    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        _test->getAllContactManifolds(manifoldArray);
    }

private:
    // Only a manifold of the test's own, with no point to refresh, may go untested: a shared one (a
    // mesh's triangles share their mesh's) or one holding points is tested as Bullet tests it. The
    // test finds the surfaces' distance from above and its result drops a point farther apart than
    // the breaking threshold, so a lower bound past the threshold means no point.
    bool ProvablyApart(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b) {
        _manifolds.resize(0);
        _test->getAllContactManifolds(_manifolds);
        if (_manifolds.size() != 1 || _manifolds[0]->getNumContacts() != 0) {
            return false;
        }
        return SpheresGap(a, b) > _manifolds[0]->getContactBreakingThreshold();
    }

    btCollisionAlgorithm* _test;
    btManifoldArray _manifolds;  // room for the test's manifold, kept between steps
};

class CollisionConfiguration::ApartFirstCreateFunc : public btCollisionAlgorithmCreateFunc {
public:
    explicit ApartFirstCreateFunc(btCollisionAlgorithmCreateFunc& test) : _test(test) {
        m_swapped = test.m_swapped;
    }

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        btCollisionAlgorithm* test = _test.CreateCollisionAlgorithm(info, body0Wrap, body1Wrap);
        void* room = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ApartFirst));
        return new (room) ApartFirst(info, test);
    }

private:
    btCollisionAlgorithmCreateFunc& _test;
};

CollisionConfiguration::CollisionConfiguration(const btDefaultCollisionConstructionInfo& sizes)
    : btDefaultCollisionConfiguration(sizes) {
    // The shortcut takes its room from the pool sized for Bullet's largest pair test, whose elements
    // must hold it (a pool element too small would be overrun).
    if (static_cast<std::size_t>(getCollisionAlgorithmPool()->getElementSize()) >= sizeof(ApartFirst)) {
        _apartFirst = std::make_unique<ApartFirstCreateFunc>(*m_convexConvexCreateFunc);
    }
}

CollisionConfiguration::~CollisionConfiguration() = default;

btCollisionAlgorithmCreateFunc* CollisionConfiguration::getCollisionAlgorithmCreateFunc(int proxyType0,
                                                                                        int proxyType1) {
    btCollisionAlgorithmCreateFunc* test =
        btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(proxyType0, proxyType1);
    return test == m_convexConvexCreateFunc && _apartFirst != nullptr ? _apartFirst.get() : test;
}

}  // namespace platform::physics
