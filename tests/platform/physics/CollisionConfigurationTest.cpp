#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/CollisionConfiguration.h"

namespace {

using platform::physics::CollisionConfiguration;

// A small Bullet world of convex pairs that come together: on a static floor a box, and dropped
// onto it one above the other a capsule lying across it, a sphere and a compound of a capsule and a
// box, each falling through the others' bounds before it touches them (the general convex test's
// pairs: capsule on box, sphere on capsule, the compound's children on the rest); beside them a
// sphere dropped onto the top of a standing capsule, where the spheres that hold the two meet at
// the point of contact. Built on the given collision configuration.
class Pile {
public:
    explicit Pile(std::unique_ptr<btDefaultCollisionConfiguration> configuration)
        : _configuration(std::move(configuration)),
          _dispatcher(_configuration.get()),
          _world(&_dispatcher, &_broadphase, &_solver, _configuration.get()) {
        _world.setGravity(btVector3(0, -9.81f, 0));
        const btQuaternion level = btQuaternion::getIdentity();
        const btQuaternion across(btVector3(0, 0, 1), SIMD_HALF_PI);
        Add(std::make_unique<btBoxShape>(btVector3(5, 0.5f, 5)), 0.0f, btVector3(0, -0.5f, 0), level);
        Add(std::make_unique<btBoxShape>(btVector3(0.3f, 0.2f, 0.25f)), 2.0f, btVector3(0, 0.2f, 0), level);
        Add(std::make_unique<btCapsuleShape>(0.12f, 0.4f), 1.0f, btVector3(0.05f, 0.9f, 0.02f), across);
        Add(std::make_unique<btSphereShape>(0.15f), 1.0f, btVector3(0.12f, 1.5f, 0.0f), level);
        auto compound = std::make_unique<btCompoundShape>();
        _children.push_back(std::make_unique<btCapsuleShapeX>(0.1f, 0.5f));
        _children.push_back(std::make_unique<btBoxShape>(btVector3(0.15f, 0.15f, 0.15f)));
        compound->addChildShape(btTransform(level, btVector3(-0.2f, 0, 0)), _children[0].get());
        compound->addChildShape(btTransform(level, btVector3(0.3f, 0, 0)), _children[1].get());
        Add(std::move(compound), 3.0f, btVector3(-0.1f, 2.3f, 0.1f), btQuaternion(btVector3(0, 1, 0), 0.7f));
        Add(std::make_unique<btCapsuleShape>(0.12f, 0.4f), 0.0f, btVector3(2, 0.32f, 0), level);
        Add(std::make_unique<btSphereShape>(0.15f), 1.0f, btVector3(2, 1.2f, 0), level);
    }

    ~Pile() {
        for (auto& body : _bodies) {
            _world.removeRigidBody(body.get());
        }
    }

    Pile(const Pile&) = delete;
    Pile& operator=(const Pile&) = delete;

    // Steps the world, counting the steps that left an overlapping pair with no contact point and
    // the steps that had contact points.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            _world.stepSimulation(1.0f / 200.0f, 0);
            bool empty = false;
            bool touching = false;
            for (int m = 0; m < _dispatcher.getNumManifolds(); ++m) {
                const int points = _dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
                empty = empty || points == 0;
                touching = touching || points > 0;
            }
            emptySteps += empty ? 1 : 0;
            touchingSteps += touching ? 1 : 0;
        }
    }

    const std::vector<std::unique_ptr<btRigidBody>>& Bodies() const { return _bodies; }

    int emptySteps = 0;
    int touchingSteps = 0;

private:
    void Add(std::unique_ptr<btCollisionShape> shape, float mass, btVector3 position, btQuaternion rotation) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = btTransform(rotation, position);
        auto body = std::make_unique<btRigidBody>(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        _world.addRigidBody(body.get());
        _shapes.push_back(std::move(shape));
        _bodies.push_back(std::move(body));
    }

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionShape>> _children;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

bool SameBits(const btTransform& a, const btTransform& b) {
    btTransformFloatData first;
    btTransformFloatData second;
    a.serializeFloat(first);
    b.serializeFloat(second);
    return std::memcmp(&first, &second, sizeof(first)) == 0;
}

// The pairs it leaves untested could have found no contact: every body ends where Bullet's own
// configuration puts it, to the bit, through steps of pairs apart and steps of pairs touching.
TEST(CollisionConfiguration, MovesEveryBodyAsBulletsDefaultDoes) {
    Pile bullets(std::make_unique<btDefaultCollisionConfiguration>());
    Pile ours(std::make_unique<CollisionConfiguration>(btDefaultCollisionConstructionInfo()));
    bullets.Run(600);
    ours.Run(600);
    ASSERT_GT(ours.emptySteps, 20) << "the pile has pairs apart within their bounds";
    ASSERT_GT(ours.touchingSteps, 300) << "and pairs touching";
    for (std::size_t i = 0; i < ours.Bodies().size(); ++i) {
        EXPECT_TRUE(SameBits(ours.Bodies()[i]->getWorldTransform(), bullets.Bodies()[i]->getWorldTransform()))
            << "body " << i;
    }
}

}  // namespace
