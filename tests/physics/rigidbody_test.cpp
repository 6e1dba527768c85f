/*
 * Drives rigid bodies through a simulated world and compares the outcome with values worked out by
 * hand. Most of the tests share the fixture's scene and world, which step() advances; the last two
 * build a Runtime with its own PhysicsWorld for each case, so one case's sleeping bodies cannot
 * affect the next. A test places its objects, runs frames, then reads transforms, velocities, ray
 * hits or the events a Recorder kept. An impulse shows in the velocity at once, while a position
 * moves only as frames run.
 */
#include "physics_fixture.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;

class RigidbodyTest : public PhysicsTest {
protected:
    // Mass and gravity are written after the component is added, so the tests rely on the body
    // using the fields' later values, not those it was created with.
    Rigidbody* body(const std::string& name, const glm::vec3& at, float mass = 1.f,
                    bool gravity = true) {
        GameObject* o = box(name, at, {1.f, 1.f, 1.f});
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        return rb;
    }
};

// The tolerance holds for each axis on its own, not for the distance between the points. A miss is
// reported with its axis and the test goes on.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps, const char* what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], eps) << what << " [" << i << "]";
    }
}

TEST_F(RigidbodyTest, AnImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        const char* what;
        float mass;
        glm::vec3 impulse;
        glm::vec3 offset; // from the centre of mass
        glm::vec3 velocity;
        float spinZ; // sign of the turn about z, 0 for none
    };
    // The second case has 1 / 0.5 = 2 as its velocity. Its turn is offset x impulse = (0.5, 0, 0)
    // x (0, 1, 0) = (0, 0, 0.5), hence a positive spin about z.
    const Case cases[] = {
        {"at the centre", 2.f, {4, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.f},
        {"off centre: same velocity, and a spin", 0.5f, {0, 1, 0}, {0.5f, 0, 0}, {0, 2, 0}, 1.f},
        {"slanted", 4.f, {2, 0, -2}, {0, 0, 0}, {0.5f, 0, -0.5f}, 0.f},
    };
    float x = 0.f;
    for (const Case& k : cases) {
        // Each case stands 5 further along x, at 5, 10 and 15, so the unit boxes never touch and
        // no contact disturbs the result.
        Rigidbody* rb = body(k.what, {x += 5.f, 10.f, 0.f}, k.mass, false);
        const glm::vec3 start = rb->transform().position();
        rb->addImpulseAtPosition(k.impulse, start + k.offset);
        expectNear(rb->velocity(), k.velocity, 1e-5f, k.what);
        if (k.spinZ == 0.f) {
            expectNear(rb->angularVelocity(), glm::vec3(0.f), 1e-5f, k.what);
        } else {
            // Multiplying by the sign makes one check serve both directions. Only a lower bound is
            // asked for, since the exact rate depends on the body's inertia.
            EXPECT_GT(rb->angularVelocity().z * k.spinZ, 0.1f) << k.what;
        }
        step();
        expectNear(rb->transform().position(), start + k.velocity * kDt, 1e-5f, k.what);
    }
    // addImpulse is the same push at the centre.
    Rigidbody* rb = body("central", {30.f, 10.f, 0.f}, 3.f, false);
    // 6 / 3 gives a velocity of 2 along z.
    rb->addImpulse({0.f, 0.f, 6.f});
    expectNear(rb->velocity(), {0.f, 0.f, 2.f}, 1e-5f, "central");
}

TEST_F(RigidbodyTest, FallsUnderGravityAndItsObjectFollows) {
    // The formulas below use 9.81 themselves, so the world's default is pinned first.
    EXPECT_EQ(world.gravity(), glm::vec3(0.f, -9.81f, 0.f));
    Rigidbody* falling = body("Falling", {0.f, 10.f, 0.f});
    Rigidbody* floating = body("Floating", {5.f, 10.f, 0.f}, 1.f, false);
    const int n = 10;
    step(n);
    // The step integrates velocity first, then position, once per step.
    const float g = 9.81f;
    EXPECT_NEAR(falling->velocity().y, -g * kDt * n, 1e-4f);
    // After step k the speed is g * kDt * k, so ten steps drop the body by g * kDt * kDt * (1 +
    // ... + 10) = 55 * g * kDt * kDt. Moving the position before the velocity would give 45
    // instead, which is how this line fixes the order.
    EXPECT_NEAR(falling->transform().position().y, 10.f - g * kDt * kDt * n * (n + 1) / 2.f, 1e-4f);
    EXPECT_EQ(floating->transform().position().y, 10.f);

    // The change has to reach bodies already in the world: the falling one keeps its speed but
    // gains no more.
    world.setGravity({0.f, 0.f, 0.f});
    const glm::vec3 v = falling->velocity();
    step(5);
    expectNear(falling->velocity(), v, 1e-5f, "no gravity, no change");
}

TEST_F(RigidbodyTest, LandsOnTheFloorRestsAndReportsTheContact) {
    floor();
    // The body may come before or after its collider.
    Rigidbody* a = body("A", {0.f, 2.f, 0.f});
    GameObject* bo = scene.createObject("B");
    bo->transform().localPosition = {3.f, 2.f, 0.f};
    auto* b = bo->addComponent<Rigidbody>();
    bo->addComponent<engine::BoxCollider>();
    auto* rec = a->gameObject().addComponent<Recorder>();
    step(100);
    for (Rigidbody* rb : {a, b}) {
        EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f) << rb->gameObject().name();
        EXPECT_LT(glm::length(rb->velocity()), 0.05f) << rb->gameObject().name();
    }
    ASSERT_FALSE(rec->events.empty());
    // Enter comes first and just once, and exit not at all, so the contact must hold without
    // flickering through all the frames of rest.
    EXPECT_EQ(rec->events.front(), "collisionEnter:Floor");
    EXPECT_EQ(rec->count("collisionEnter:Floor"), 1);
    EXPECT_EQ(rec->count("collisionExit:Floor"), 0);
    // This refers into the recorder's own list, so no step should run while it is in use.
    const engine::Collision& c = rec->collisions.back();
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.99f) << "from the floor toward the body";
    EXPECT_EQ(c.rigidbody, nullptr);
}

TEST_F(RigidbodyTest, AScriptThatMovesTheObjectMovesTheBody) {
    Rigidbody* rb = body("Body", {0.f, 10.f, 0.f}, 1.f, false);
    rb->setVelocity({1.f, 0.f, 0.f});
    step();
    // The position written here has to be the start of the next step, not be overwritten by the
    // body's old one. The result is then 5 plus one step at speed 1.
    rb->transform().setPosition({5.f, 10.f, 0.f});
    step();
    expectNear(rb->transform().position(), {5.f + kDt, 10.f, 0.f}, 1e-5f, "teleported");
    expectNear(rb->velocity(), {1.f, 0.f, 0.f}, 1e-6f, "velocity kept");

    // Hidden, it keeps its velocity and stays where it was.
    rb->gameObject().setActive(false);
    // At speed 1 these frames would carry an active body 3 * kDt further.
    step(3);
    expectNear(rb->transform().position(), {5.f + kDt, 10.f, 0.f}, 1e-5f, "hidden");
    rb->gameObject().setActive(true);
    step();
    expectNear(rb->velocity(), {1.f, 0.f, 0.f}, 1e-6f, "shown again");
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformAndPushesOthers) {
    floor();
    Rigidbody* crate = body("Crate", {2.f, 0.5f, 0.f});
    Rigidbody* pusher = body("Pusher", {0.f, 0.5f, 0.f});
    // Gravity is still on for this body, so the height check in the loop shows that being
    // kinematic overrides it.
    pusher->isKinematic = true;
    step(5);
    // Fifty moves of 0.05 bring the pusher to 2.5. The unit boxes meet once the pusher reaches 1,
    // and at the end the crate's centre should be about 1 ahead, at 3.5; the bound of 3.4 leaves
    // room for a little overlap.
    for (int i = 0; i < 50; ++i) {
        pusher->transform().localPosition.x += 0.05f;
        step();
        EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f) << "no gravity, no write-back";
    }
    EXPECT_NEAR(pusher->transform().position().x, 2.5f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 3.4f) << "pushed ahead";
}

TEST_F(RigidbodyTest, CollidersOnChildObjectsAreThePartsOfTheirBody) {
    floor();
    GameObject* crate = scene.createObject("Crate");
    crate->transform().localPosition = {0.f, 3.f, 0.f};
    // The body's own object has no collider; its whole shape comes from the two children.
    auto* rb = crate->addComponent<Rigidbody>();
    auto* crateHears = crate->addComponent<Recorder>();
    GameObject* foot = scene.createObject("Foot", crate);
    foot->transform().localPosition = {0.f, -0.5f, 0.f};
    // The foot's underside is 0.5 + 0.1 = 0.6 below the crate's origin, which is the height the
    // crate rests at.
    foot->addComponent<engine::BoxCollider>()->size = {1.f, 0.2f, 1.f};
    auto* footHears = foot->addComponent<Recorder>();
    GameObject* top = scene.createObject("Top", crate);
    top->transform().localPosition = {0.f, 0.5f, 0.f};
    top->addComponent<engine::SphereCollider>()->radius = 0.3f;
    step(100);
    // It rests on its foot, in one piece.
    EXPECT_NEAR(crate->transform().position().y, 0.6f, 0.02f);
    EXPECT_NEAR(top->transform().position().y - crate->transform().position().y, 0.5f, 1e-5f);
    EXPECT_EQ(foot->getComponent<engine::BoxCollider>()->attachedRigidbody(), rb);
    engine::RaycastHit hit;
    ASSERT_TRUE(world.raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit));
    // The hit names the child that owns the collider as its object, but the parent's component as
    // its body.
    EXPECT_EQ(hit.gameObject(), top);
    EXPECT_EQ(hit.rigidbody(), rb);
    // The sphere's centre is 0.5 above the crate and its radius 0.3, so its top is at 0.8. After
    // the move below, the same sum gives 1.5 + 0.3 = 1.8.
    EXPECT_NEAR(hit.point.y, crate->transform().position().y + 0.8f, 1e-3f);
    // The foot's contact is heard on the foot and on the body's object.
    EXPECT_EQ(footHears->count("collisionEnter:Floor"), 1);
    EXPECT_EQ(crateHears->count("collisionEnter:Floor"), 1);

    // Moving a part within the body moves it there.
    top->transform().localPosition = {0.f, 1.5f, 0.f};
    step();
    ASSERT_TRUE(world.raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, hit));
    EXPECT_NEAR(hit.point.y, crate->transform().position().y + 1.8f, 1e-3f);
}

TEST_F(RigidbodyTest, RaysTellWhichOfABodysCollidersTheyHit) {
    GameObject* o = scene.createObject("Dumbbell");
    o->transform().localPosition = {0.f, 5.f, 0.f};
    auto* rb = o->addComponent<Rigidbody>();
    rb->useGravity = false;
    // Both colliders sit on one object, so only the hit's collider can tell them apart. No step
    // runs in this test either: the rays have to see colliders as soon as they are set up.
    auto* left = o->addComponent<engine::BoxCollider>();
    left->center = {-2.f, 0.f, 0.f};
    auto* right = o->addComponent<engine::SphereCollider>();
    right->center = {2.f, 0.f, 0.f};
    engine::RaycastHit hit;
    ASSERT_TRUE(world.raycast({-2.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
    EXPECT_EQ(hit.collider.get(), left);
    EXPECT_EQ(hit.rigidbody(), rb);
    ASSERT_TRUE(world.raycast({2.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
    EXPECT_EQ(hit.collider.get(), right);
    // The sphere's centre is at y = 5 and its radius is left at the default, which the expected
    // 5.5 takes to be 0.5.
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
    const auto all = world.raycastAll({-10.f, 5.f, 0.f}, {1.f, 0.f, 0.f}, 20.f);
    // Each collider is listed once and the nearer first. The ray starts at x = -10 and meets the
    // sphere at 2 - 0.5 = 1.5, a distance of 11.5.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.get(), left);
    EXPECT_EQ(all[1].collider.get(), right);
    EXPECT_NEAR(all[1].distance, 11.5f, 1e-4f);
}

} // namespace

// A box collider standing still at `at`.
static GameObject* staticBox(engine::Scene& scene, const std::string& name, const glm::vec3& at,
                             const glm::vec3& size) {
    GameObject* o = scene.createObject(name);
    o->transform().localPosition = at;
    o->addComponent<engine::BoxCollider>()->size = size;
    return o;
}

// A body that came to rest on a static falls once the static is gone or has
// moved away, and lands on a static put under it later.
TEST_F(RigidbodyTest, ARestingBodyFollowsWhatHappensToTheStaticBelowIt) {
    struct Case {
        const char* what;
        std::function<void(engine::Scene&, GameObject&)> act;
    };
    const Case cases[] = {
        {"destroyed", [](engine::Scene& s, GameObject& f) { s.destroy(&f); }},
        {"hidden", [](engine::Scene&, GameObject& f) { f.setActive(false); }},
        {"moved away",
         [](engine::Scene&, GameObject& f) { f.transform().localPosition.x += 10.f; }},
        {"collider off",
         [](engine::Scene&, GameObject& f) {
             f.getComponent<engine::BoxCollider>()->setEnabled(false);
         }},
    };
    for (const Case& k : cases) {
        // These hide nothing the case needs from the fixture: the local world takes the place of
        // the fixture's member of the same name, and only rt.frame() advances it.
        engine::Runtime rt;
        engine::PhysicsWorld world;
        rt.addSystem(&world);
        auto make = [&](const std::string& name, const glm::vec3& at, const glm::vec3& size) {
            return staticBox(rt.scene, name, at, size);
        };
        // The floor's top is at y = 0, so the unit crate rests with its centre at 0.5. The floor
        // is 4 wide, so moving it by 10 takes it wholly out from under the crate.
        GameObject* floor = make("Floor", {0.f, -0.5f, 0.f}, {4.f, 1.f, 4.f});
        GameObject* crate = make("Crate", {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f});
        crate->addComponent<Rigidbody>();
        for (int i = 0; i < 200; ++i) { // long enough to fall asleep
            rt.frame(kDt);
        }
        ASSERT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << k.what;
        k.act(rt.scene, *floor);
        for (int i = 0; i < 30; ++i) {
            rt.frame(kDt);
        }
        EXPECT_LT(crate->transform().position().y, -1.f) << k.what;
        // A new static a little below catches it.
        make("Ledge", crate->transform().position() - glm::vec3(0.f, 3.f, 0.f), {4.f, 1.f, 4.f});
        // The ledge's top is 2.5 below the crate's centre, which leaves the crate 2 to fall before
        // they meet.
        for (int i = 0; i < 100; ++i) {
            rt.frame(kDt);
        }
        // The landing height differs from case to case, so the crate is compared with itself 20
        // frames later; one still falling would move far more than the tolerance.
        const glm::vec3 at = crate->transform().position();
        for (int i = 0; i < 20; ++i) {
            rt.frame(kDt);
        }
        EXPECT_NEAR(crate->transform().position().y, at.y, 1e-3f) << k.what << ": landed";
    }
}

// Sleeping bodies wake when a static near them goes, however many sleep, and
// only those near it; a sleeper whose body left first is no longer asked.
TEST_F(RigidbodyTest, LosingAStaticWakesTheSleepersOnItAlone) {
    for (const int sleepers : {2, 40}) {
        engine::Runtime rt;
        engine::PhysicsWorld world;
        rt.addSystem(&world);
        auto make = [&](const std::string& name, const glm::vec3& at, const glm::vec3& size) {
            return staticBox(rt.scene, name, at, size);
        };
        std::vector<GameObject*> floors, crates;
        for (int i = 0; i < sleepers; ++i) {
            // Floors 4 wide stand 10 apart, so each crate depends on its own floor alone.
            const float x = 10.f * static_cast<float>(i);
            floors.push_back(make("Floor", {x, -0.5f, 0.f}, {4.f, 1.f, 4.f}));
            crates.push_back(make("Crate", {x, 1.f, 0.f}, {1.f, 1.f, 1.f}));
            crates.back()->addComponent<Rigidbody>();
        }
        for (int i = 0; i < 200; ++i) { // long enough to fall asleep
            rt.frame(kDt);
        }
        // The first crate's body leaves while asleep; its floor goes with the last one's.
        rt.scene.destroy(crates.front()->getComponent<Rigidbody>());
        // This frame lets the world deal with the lost body before the floors are destroyed.
        rt.frame(kDt);
        rt.scene.destroy(floors.front());
        rt.scene.destroy(floors.back());
        for (int i = 0; i < 30; ++i) {
            rt.frame(kDt);
        }
        EXPECT_LT(crates.back()->transform().position().y, -1.f) << sleepers;
        // The last crate is left out, as it is the one that falls; the first is included although
        // its floor is gone.
        for (int i = 0; i + 1 < sleepers; ++i) {
            EXPECT_NEAR(crates[static_cast<std::size_t>(i)]->transform().position().y, 0.5f, 0.02f)
                << sleepers << " sleepers, crate " << i;
        }
    }
}
