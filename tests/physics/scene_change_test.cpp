// A scene's colliders coming and going together, as at a load: the world
// takes many at once by other means than one at a time, and must end where
// one at a time would.
#include "physics_fixture.h"

namespace {

using engine::GameObject;
using engine::RaycastHit;
using engine::Rigidbody;

// One world per case of a table; PhysicsTest's own serves the single tests.
struct Stage {
    Stage() : logGuard(log) { rt.addSystem(&world); }

    GameObject* box(const std::string& name, const glm::vec3& at, const glm::vec3& size,
                    bool trigger = false) {
        GameObject* o = rt.scene.createObject(name);
        o->transform().localPosition = at;
        auto* c = o->addComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // A crate resting on top of a unit box at `on`.
    GameObject* crate(const std::string& name, const glm::vec3& on) {
        GameObject* c = box(name, on + glm::vec3(0.f, 1.f, 0.f), {0.5f, 0.5f, 0.5f});
        c->addComponent<Rigidbody>();
        return c;
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            rt.frame(0.02f);
        }
    }
    // The name of what a ray straight down at p, from `from` above it, hits first, or "".
    std::string downAt(const glm::vec3& p, float from = 10.f) {
        RaycastHit hit;
        return world.raycast(p + glm::vec3(0.f, from, 0.f), {0.f, -1.f, 0.f}, 2.f * from, hit)
                   ? hit.gameObject()->name()
                   : std::string();
    }

    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    engine::Runtime rt;
    engine::PhysicsWorld world;
};

glm::vec3 cell(int i) {
    return {3.f * static_cast<float>(i % 12), 0.f, 3.f * static_cast<float>(i / 12)};
}

class SceneChangeTest : public PhysicsTest {
protected:
    std::string downAt(const glm::vec3& p) {
        RaycastHit hit;
        return world.raycast(p + glm::vec3(0.f, 10.f, 0.f), {0.f, -1.f, 0.f}, 20.f, hit)
                   ? hit.gameObject()->name()
                   : std::string();
    }
};

// Sleeping crates on boxes 0 and 1; a few, most or all of the boxes go in one
// frame. Rays see exactly the boxes left, and a crate falls only when its box went.
TEST(SceneChange, ManyStaticsLeavingTogetherLeaveTheRestAsTheyWere) {
    constexpr int kBoxes = 150;
    struct Case {
        const char* what;
        bool (*goes)(int);
    };
    const Case cases[] = {
        {"a few", [](int i) { return i % 50 == 0; }},
        {"most", [](int i) { return i % 10 != 1; }},
        {"all", [](int) { return true; }},
    };
    for (const Case& k : cases) {
        Stage t;
        std::vector<GameObject*> boxes;
        for (int i = 0; i < kBoxes; ++i) {
            boxes.push_back(t.box("Box" + std::to_string(i), cell(i), {1.f, 1.f, 1.f}));
        }
        GameObject* crates[2] = {t.crate("Crate0", cell(0)), t.crate("Crate1", cell(1))};
        t.step(200); // long enough to fall asleep
        for (GameObject* c : crates) {
            ASSERT_NEAR(c->transform().position().y, 0.75f, 0.02f) << k.what;
        }
        int left = 0;
        for (int i = 0; i < kBoxes; ++i) {
            if (k.goes(i)) {
                t.rt.scene.destroy(boxes[static_cast<std::size_t>(i)]);
            } else {
                ++left;
            }
        }
        t.step(40);
        EXPECT_EQ(t.world.colliderCount(), static_cast<std::size_t>(left + 2)) << k.what;
        for (int i = 0; i < 2; ++i) {
            const float y = crates[i]->transform().position().y;
            if (k.goes(i)) {
                EXPECT_LT(y, -1.f) << k.what << ": crate " << i;
            } else {
                EXPECT_NEAR(y, 0.75f, 0.02f) << k.what << ": crate " << i;
            }
        }
        for (int i = 2; i < kBoxes; ++i) {
            EXPECT_EQ(t.downAt(cell(i), 0.6f), k.goes(i) ? "" : "Box" + std::to_string(i))
                << k.what << ": box " << i;
        }
        // What is left still takes newcomers, one or a load of them.
        for (int i = 0; i < 70; ++i) {
            t.box("New" + std::to_string(i), cell(i) + glm::vec3(0.f, -5.f, 0.f), {1.f, 1.f, 1.f});
        }
        EXPECT_EQ(t.downAt(cell(69) + glm::vec3(0.f, -5.f, 0.f), 0.6f), "New69") << k.what;
    }
}

// A controller standing on a box that leaves, alone or with many others, no
// longer finds ground there: its resting move is not taken as still valid.
TEST(SceneChange, AControllerOnAStaticThatLeavesWithManyFalls) {
    for (const int others : {0, 150}) {
        Stage t;
        GameObject* ground = t.box("Ground", {0.f, -0.5f, 0.f}, {4.f, 1.f, 4.f});
        std::vector<GameObject*> boxes;
        for (int i = 0; i < others; ++i) {
            boxes.push_back(t.box("Box" + std::to_string(i), cell(i) + glm::vec3(10.f, 0.f, 0.f),
                                  {1.f, 1.f, 1.f}));
        }
        GameObject* player = t.rt.scene.createObject("Player");
        player->transform().localPosition = {0.f, 1.2f, 0.f};
        auto* cc = player->addComponent<engine::CharacterController>();
        for (int i = 0; i < 30; ++i) {
            cc->move({0.f, -0.1f, 0.f});
        }
        ASSERT_TRUE(cc->isGrounded()) << others;
        const float y = player->transform().position().y;
        cc->move({0.f, -0.1f, 0.f}); // the same move again, remembered
        t.rt.scene.destroy(ground);
        for (GameObject* b : boxes) {
            t.rt.scene.destroy(b);
        }
        t.step(1);
        cc->move({0.f, -0.1f, 0.f});
        EXPECT_FALSE(cc->isGrounded()) << others;
        EXPECT_LT(player->transform().position().y, y - 0.05f) << others;
    }
}

// A still kinematic body stands where a trigger arrives, alone or among many
// statics: it is told once, at the next step, as when the trigger came alone.
TEST(SceneChange, StaticsArrivingTogetherMeetWhatStandsThere) {
    for (const int others : {2, 150}) {
        Stage t;
        GameObject* post = t.box("Post", {0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f});
        auto* rb = post->addComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* rec = post->addComponent<Recorder>();
        t.step(10);
        for (int i = 0; i < others; ++i) {
            t.box("Box" + std::to_string(i), cell(i) + glm::vec3(0.f, 0.f, 6.f), {1.f, 1.f, 1.f});
        }
        t.box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, true);
        t.step(3);
        EXPECT_EQ(rec->count("triggerEnter:Zone"), 1) << others;
        EXPECT_EQ(t.downAt(cell(others - 1) + glm::vec3(0.f, 0.f, 6.f), 0.6f),
                  "Box" + std::to_string(others - 1))
            << others;
    }
}

// A body and many colliders below it arrive in one frame: every one of them is
// a part of the body, rays name the part they hit, and the body falls as one.
TEST_F(SceneChangeTest, ABodysManyPartsArrivingTogetherAreAllOfIt) {
    floor();
    GameObject* raft = scene.createObject("Raft");
    raft->transform().localPosition = {0.f, 3.f, 0.f};
    auto* rb = raft->addComponent<Rigidbody>();
    constexpr int kParts = 80;
    std::vector<engine::BoxCollider*> parts;
    for (int i = 0; i < kParts; ++i) {
        GameObject* p = scene.createObject("Part" + std::to_string(i));
        p->setParent(raft);
        p->transform().localPosition = {static_cast<float>(i % 10), 0.f,
                                        static_cast<float>(i / 10)};
        parts.push_back(p->addComponent<engine::BoxCollider>());
        parts.back()->size = {0.9f, 0.5f, 0.9f};
    }
    for (engine::BoxCollider* c : parts) {
        ASSERT_EQ(c->attachedRigidbody(), rb) << c->gameObject().name();
    }
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({7.f, 10.f, 3.f}, {0.f, -1.f, 0.f}, 20.f, hit));
    EXPECT_EQ(hit.collider.get(), parts[37]);
    step(150);
    EXPECT_NEAR(raft->transform().position().y, 0.25f, 0.05f);
    EXPECT_EQ(downAt({0.f, 0.f, 0.f}), "Part0");
    EXPECT_EQ(downAt({9.f, 0.f, 7.f}), "Part79");
}

// Equal boxes share what the world makes of them: growing one leaves the
// others as they were.
TEST_F(SceneChangeTest, GrowingOneOfManyEqualBoxesGrowsThatOneAlone) {
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(box("Box" + std::to_string(i), cell(i), {1.f, 1.f, 1.f}));
    }
    step();
    boxes[1]->getComponent<engine::BoxCollider>()->size = {2.5f, 1.f, 1.f};
    boxes[1]->transform().localPosition.y += 0.001f; // read again when it moves
    step();
    EXPECT_EQ(downAt(cell(1) + glm::vec3(1.1f, 0.f, 0.f)), "Box1");
    EXPECT_EQ(downAt(cell(0) + glm::vec3(0.6f, 0.f, 0.f)), "");
    EXPECT_EQ(downAt(cell(2) + glm::vec3(0.6f, 0.f, 0.f)), "");
    EXPECT_EQ(downAt(cell(2) + glm::vec3(0.4f, 0.f, 0.f)), "Box2");
}

} // namespace
