#include "physics_fixture.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using engine::CharacterController;
using engine::GameObject;

class CharacterControllerTest : public PhysicsTest {};

TEST_F(CharacterControllerTest, FallsOntoTheFloorAndIsGrounded) {
    floor();
    CharacterController* c = controller({0.f, 3.f, 0.f});
    float vy = 0.f;
    bool groundedInAir = false;
    for (int i = 0; i < 100; ++i) {
        vy -= 9.81f * kDt;
        c->move({0.f, vy * kDt, 0.f});
        groundedInAir = groundedInAir || (c->isGrounded() && c->bounds().min.y > 0.1f);
        if (c->isGrounded()) {
            vy = 0.f;
        }
    }
    EXPECT_FALSE(groundedInAir);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_TRUE(c->collisionFlags() & engine::kCollidedBelow);
    // It rests a skin width above the floor.
    EXPECT_NEAR(c->bounds().min.y, c->skinWidth, 2e-3f);
    EXPECT_NEAR(c->transform().position().y, 1.f + c->skinWidth, 2e-3f);

    // A move that leaves the ground is not grounded.
    EXPECT_EQ(c->move({0.f, 0.5f, 0.f}), engine::kCollidedNone);
    EXPECT_FALSE(c->isGrounded());
}

TEST_F(CharacterControllerTest, SlidesAlongAWallKeepingTheTangentialPart) {
    floor();
    box("Wall", {2.5f, 2.f, 0.f}, {1.f, 4.f, 20.f}); // face at x = 2
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    settle(*c);
    const int flags = c->move({3.f, -0.01f, 3.f});
    EXPECT_TRUE(flags & engine::kCollidedSides);
    const glm::vec3 p = c->transform().position();
    EXPECT_NEAR(p.x, 2.f - 0.5f - c->skinWidth, 5e-3f);
    EXPECT_NEAR(p.z, 3.f, 5e-3f) << "the part along the wall is kept in full";
    EXPECT_TRUE(c->isGrounded());
}

TEST_F(CharacterControllerTest, DoesNotPassThroughAThinWallAtHighSpeed) {
    floor();
    box("Wall", {5.f, 2.f, 0.f}, {0.02f, 4.f, 20.f});
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    settle(*c);
    c->move({100.f, 0.f, 0.f});
    EXPECT_LT(c->transform().position().x, 5.f - 0.5f);
    for (int i = 0; i < 20; ++i) {
        c->move({30.f, -0.01f, 0.3f});
    }
    EXPECT_LT(c->transform().position().x, 5.f - 0.5f);
}

TEST_F(CharacterControllerTest, ClimbsStepsAndGentleSlopesButNotHighOrSteepOnes) {
    struct Case {
        const char* what;
        float stepHeight; // a box ledge, or 0 for a ramp
        float rampDegrees;
        bool passes;
    };
    const Case cases[] = {
        {"ledge under the step offset", 0.2f, 0.f, true},
        {"ledge over the step offset", 0.5f, 0.f, false},
        {"ramp within the slope limit", 0.f, 30.f, true},
        {"ramp beyond the slope limit", 0.f, 60.f, false},
    };
    floor();
    float z = -21.f; // each case in its own lane
    for (const Case& k : cases) {
        z += 10.5f;
        auto solid = [&](const glm::vec3& pos, const glm::vec3& size, const glm::quat& rot) {
            GameObject* o = box(k.what, pos, size);
            o->transform().localRotation = rot;
        };
        if (k.stepHeight > 0.f) {
            solid({5.f, k.stepHeight * 0.5f, z}, {6.f, k.stepHeight, 6.f},
                  glm::quat(1.f, 0.f, 0.f, 0.f));
        } else {
            // A long plank tilted up toward +x, its top edge meeting the floor at x = 2.
            const float a = glm::radians(k.rampDegrees);
            const glm::vec3 along(std::cos(a), std::sin(a), 0.f);
            const glm::vec3 up(-along.y, along.x, 0.f);
            solid(glm::vec3(2.f, 0.f, z) + along * 5.f - up * 0.5f, {10.f, 1.f, 6.f},
                  glm::angleAxis(a, glm::vec3(0.f, 0.f, 1.f)));
        }
        CharacterController* c = controller({0.f, 1.02f, z});
        settle(*c);
        ASSERT_TRUE(c->isGrounded()) << k.what;
        // Walk +x at 4 units a second under the game's kind of gravity.
        float vy = 0.f;
        for (int i = 0; i < 60; ++i) {
            vy = c->isGrounded() ? 0.f : vy - 9.81f * kDt;
            c->move(glm::vec3(4.f, vy - 9.81f * kDt, 0.f) * kDt);
        }
        const glm::vec3 p = c->transform().position();
        if (k.passes) {
            EXPECT_GT(p.x, 3.f) << k.what;
            EXPECT_GT(p.y, 1.1f) << k.what << ": it went up";
            EXPECT_TRUE(c->isGrounded()) << k.what;
        } else {
            EXPECT_LT(p.x, 2.5f) << k.what;
            EXPECT_LT(p.y, 1.1f) << k.what;
        }
        EXPECT_NEAR(p.z, z, 1e-3f) << k.what;
    }
}

TEST_F(CharacterControllerTest, HeightAndCentreChangeAtRunTime) {
    floor();
    // A low roof over x > 2, its underside at y = 1.5.
    box("Roof", {6.f, 2.f, 0.f}, {8.f, 1.f, 20.f});
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    settle(*c);
    auto walk = [&](float dx, int moves) {
        for (int i = 0; i < moves; ++i) {
            c->move({dx, -0.05f, 0.f});
        }
    };
    walk(0.1f, 30);
    EXPECT_LT(c->transform().position().x, 2.f) << "standing, it does not fit under";

    // Sitting: the capsule shrinks about its centre, then settles down.
    c->height = 1.f;
    settle(*c);
    EXPECT_NEAR(c->bounds().size().y, 1.f, 1e-4f);
    EXPECT_NEAR(c->bounds().min.y, c->skinWidth, 2e-3f);
    walk(0.1f, 30);
    EXPECT_GT(c->transform().position().x, 3.f) << "seated, it fits under the roof";
    // The game asks before standing up: a ray from the top of the capsule.
    engine::RaycastHit hit;
    const engine::Bounds b = c->bounds();
    EXPECT_TRUE(world.raycast({b.center().x, b.max.y, b.center().z}, {0.f, 1.f, 0.f}, 1.f, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Roof");

    // Growing is not refused; out from under the roof it stands on the floor again.
    c->height = 2.f;
    EXPECT_NEAR(c->bounds().size().y, 2.f, 1e-4f);
    walk(-0.1f, 40);
    settle(*c);
    EXPECT_LT(c->transform().position().x, 1.5f);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_NEAR(c->bounds().min.y, c->skinWidth, 2e-3f);

    // Moving the centre up lifts the capsule off its object's origin.
    c->center = {0.f, 0.5f, 0.f};
    EXPECT_NEAR(c->worldCenter().y - c->transform().position().y, 0.5f, 1e-5f);
    settle(*c);
    EXPECT_NEAR(c->bounds().min.y, c->skinWidth, 2e-3f);
    EXPECT_NEAR(c->transform().position().y, 0.5f + c->skinWidth, 2e-3f);
}

TEST_F(CharacterControllerTest, BoundsFollowCentreRadiusHeightAndScale) {
    struct Case {
        glm::vec3 position, scale, center;
        float radius, height;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 1, 1}, {0, 0, 0}, 0.5f, 2.f, {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}},
        {{1, 0, 2}, {1, 1, 1}, {0, 0.9f, 0}, 0.4f, 1.8f, {0.6f, 0, 1.6f}, {1.4f, 1.8f, 2.4f}},
        // Radius scales with the larger of x and z, height with y.
        {{0, 0, 0}, {2, 0.5f, 1}, {0, 2, 0}, 0.5f, 4.f, {-1, 0, -1}, {1, 2, 1}},
        // Never shorter than its two caps.
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 1.f, 0.5f, {-1, -1, -1}, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        CharacterController* c = controller(k.position);
        c->transform().localScale = k.scale;
        c->center = k.center;
        c->radius = k.radius;
        c->height = k.height;
        const engine::Bounds b = c->bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], k.min[i], 1e-5f);
            EXPECT_NEAR(b.max[i], k.max[i], 1e-5f);
        }
        c->gameObject().setActive(false);
    }
}

TEST_F(CharacterControllerTest, ItsOwnObjectAndTriggersNeverBlockIt) {
    floor();
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    // A solid box on its own object, and a trigger in its path.
    c->gameObject().addComponent<engine::BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
    box("Zone", {3.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, true);
    settle(*c);
    EXPECT_NEAR(c->bounds().min.y, c->skinWidth, 2e-3f);
    for (int i = 0; i < 60; ++i) {
        c->move({0.1f, -0.01f, 0.f});
    }
    EXPECT_NEAR(c->transform().position().x, 6.f, 1e-3f);
}

TEST_F(CharacterControllerTest, ControllersBlockEachOther) {
    floor();
    CharacterController* a = controller({0.f, 1.02f, 0.f}, "A");
    controller({3.f, 1.02f, 0.f}, "B");
    settle(*a);
    a->move({5.f, 0.f, 0.f});
    EXPECT_NEAR(a->transform().position().x, 3.f - 1.f - a->skinWidth, 5e-3f);
}

} // namespace

// A controller resting on a pad, making the same small downward move every
// frame as the game's movement does, notices every change around it at its
// next move: ground that goes or moves, and things that come into it. The
// cases stand far apart in one world, so each change is near one of them only.
TEST_F(CharacterControllerTest, ARestingControllerNoticesWhatChangesAroundIt) {
    struct Case {
        const char* what;
        // Acts on the case's pad and controller; returns the place it should
        // then settle at, relative to where it rested.
        std::function<glm::vec3(GameObject& pad, CharacterController& c)> act;
        bool falls = false; // instead: ends there, give or take its skin
    };
    auto solid = [this](const char* name, const glm::vec3& at, const glm::vec3& size) {
        return box(name, at, size);
    };
    const Case cases[] = {
        {"pad destroyed",
         [this](GameObject& pad, CharacterController&) {
             scene.destroy(&pad);
             return glm::vec3(0.f);
         },
         true},
        {"pad hidden",
         [](GameObject& pad, CharacterController&) {
             pad.setActive(false);
             return glm::vec3(0.f);
         },
         true},
        {"pad's collider off",
         [](GameObject& pad, CharacterController&) {
             pad.getComponent<engine::BoxCollider>()->setEnabled(false);
             return glm::vec3(0.f);
         },
         true},
        {"pad moved away",
         [](GameObject& pad, CharacterController&) {
             pad.transform().localPosition.x += 20.f;
             return glm::vec3(0.f);
         },
         true},
        {"pad raised into it",
         [](GameObject& pad, CharacterController&) {
             pad.transform().localPosition.y += 0.3f;
             return glm::vec3(0.f, 0.3f, 0.f);
         }},
        {"pad scaled up into it",
         [](GameObject& pad, CharacterController&) {
             pad.transform().localScale.y = 1.4f; // its top 0.2 higher
             return glm::vec3(0.f, 0.2f, 0.f);
         }},
        {"a wall made in its side",
         [&](GameObject&, CharacterController& c) {
             // Its near face 0.2 into the capsule's right side.
             solid("Wall", c.transform().position() + glm::vec3(0.8f, 0.f, 0.f), {1.f, 3.f, 3.f});
             return glm::vec3(-0.2f, 0.f, 0.f);
         }},
        {"a kinematic body moved into its side",
         [&](GameObject&, CharacterController& c) {
             GameObject* b = solid("Mover", c.transform().position() + glm::vec3(5.f, 0.f, 0.f),
                                   {1.f, 3.f, 3.f});
             b->addComponent<engine::Rigidbody>()->isKinematic = true;
             step();
             b->transform().localPosition.x -= 4.2f;
             return glm::vec3(-0.2f, 0.f, 0.f);
         }},
    };
    struct Setup {
        GameObject* pad;
        CharacterController* c;
        glm::vec3 rest;
    };
    std::vector<Setup> setups;
    float z = 0.f;
    for (const Case& k : cases) {
        GameObject* pad = solid("Pad", {0.f, -0.5f, z}, {2.f, 1.f, 2.f});
        CharacterController* c = controller({0.f, 1.02f, z}, k.what);
        setups.push_back({pad, c, {}});
        z += 30.f;
    }
    // The same move all along: the one after a change is no different.
    const glm::vec3 press(0.f, -0.05f, 0.f);
    for (int i = 0; i < 40; ++i) {
        for (Setup& s : setups) {
            s.c->move(press);
        }
        step();
    }
    for (Setup& s : setups) {
        ASSERT_TRUE(s.c->isGrounded()) << s.c->gameObject().name();
        s.rest = s.c->transform().position();
    }
    std::vector<glm::vec3> expected;
    for (std::size_t i = 0; i < setups.size(); ++i) {
        expected.push_back(setups[i].rest + cases[i].act(*setups[i].pad, *setups[i].c));
    }
    step();
    for (int i = 0; i < 40; ++i) {
        for (Setup& s : setups) {
            s.c->move(press);
        }
        step();
    }
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const glm::vec3 at = setups[i].c->transform().position();
        if (cases[i].falls) {
            EXPECT_LT(at.y, setups[i].rest.y - 1.f) << cases[i].what;
        } else {
            const float within = setups[i].c->skinWidth + 5e-3f;
            EXPECT_NEAR(at.x, expected[i].x, within) << cases[i].what;
            EXPECT_NEAR(at.y, expected[i].y, within) << cases[i].what;
            EXPECT_NEAR(at.z, expected[i].z, within) << cases[i].what;
            EXPECT_TRUE(setups[i].c->isGrounded()) << cases[i].what;
        }
    }
}

// A resting controller reports its ground at every move, as a walking one does.
TEST_F(CharacterControllerTest, ARestingControllerHitsItsGroundAtEveryMove) {
    floor();
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    auto* rec = c->gameObject().addComponent<Recorder>();
    settle(*c);
    step();
    rec->hits.clear();
    rec->events.clear();
    for (int i = 0; i < 10; ++i) {
        c->move({0.f, -0.01f, 0.f});
        step();
    }
    EXPECT_EQ(rec->count("hit:Floor"), 10);
    ASSERT_FALSE(rec->hits.empty());
    EXPECT_GT(rec->hits.back().normal.y, 0.99f);
    EXPECT_EQ(rec->count("collisionStay:Floor"), 10);
}
