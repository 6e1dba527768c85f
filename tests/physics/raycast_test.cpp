/*
 * Checks which colliders a ray finds, where, in what order, and how layers, trigger settings and
 * object state filter them. Tests place boxes with the fixture's helpers and cast either for the
 * nearest hit or for the whole sorted list. New colliders, layer changes and hiding are expected
 * to count at once, without a step. A moved transform is different: rays see it only after step()
 * or syncTransforms().
 */
#include "physics_fixture.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using engine::GameObject;
using engine::RaycastHit;

// Keeps order and repeats, so comparing the result checks sorting and duplicates as well as which
// objects were hit.
std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) {
        out.push_back(h.gameObject()->name());
    }
    return out;
}

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, FirstHitIsTheNearestWithPointNormalAndDistance) {
    box("Far", {0.f, 1.f, 8.f}, {1.f, 1.f, 1.f});
    box("Near", {0.f, 1.f, 4.f}, {2.f, 2.f, 2.f});
    RaycastHit hit;
    // The direction has length 2, yet the distance must come out in world units: the near box is
    // centred at 4 with half size 1, so its face is at 3.
    ASSERT_TRUE(world.raycast({0.f, 1.f, 0.f}, {0.f, 0.f, 2.f}, 100.f, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Near");
    EXPECT_NEAR(hit.distance, 3.f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 3.f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);

    // Too short a ray misses and leaves a clean record (distance 0).
    EXPECT_FALSE(world.raycast({0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, 2.5f, hit));
    // The record still held the earlier hit on Near, so these checks fail if a miss leaves old
    // values behind.
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.distance, 0.f);
    // A direction of zero length counts as a miss.
    EXPECT_FALSE(world.raycast({0.f, 1.f, 0.f}, {0.f, 0.f, 0.f}, 100.f, hit));
}

TEST_F(RaycastTest, AllHitsComeNearestFirstEachOnce) {
    // Created out of order along the ray, so a list in creation order would fail.
    box("C", {0.f, 0.f, 9.f}, {1.f, 1.f, 1.f});
    box("A", {0.f, 0.f, 3.f}, {1.f, 1.f, 1.f});
    box("B", {0.f, 0.f, 6.f}, {1.f, 1.f, 1.f});
    const auto hits = world.raycastAll({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 20.f);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-4f);
    // With a length of 6 the ray reaches the faces at 2.5 and 5.5 but stops short of C's at 8.5.
    EXPECT_EQ(names(world.raycastAll({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 6.f)),
              (std::vector<std::string>{"A", "B"}));
}

TEST_F(RaycastTest, LayerMasksChooseWhatRaysSee) {
    box("Default", {0.f, 0.f, 2.f}, {1.f, 1.f, 1.f});
    box("IgnoreRay", {0.f, 0.f, 4.f}, {1.f, 1.f, 1.f})->setLayer(GameObject::kIgnoreRaycastLayer);
    box("Five", {0.f, 0.f, 6.f}, {1.f, 1.f, 1.f})->setLayer(5);
    struct Case {
        const char* what;
        // One bit per layer: 1 << 5 selects only objects on layer 5, and 0 selects nothing.
        int mask;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"default layers skip ignore-ray", engine::kDefaultRaycastLayers, {"Default", "Five"}},
        {"one layer", 1 << 5, {"Five"}},
        {"every layer", engine::kAllLayers, {"Default", "IgnoreRay", "Five"}},
        {"no layer", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(world.raycastAll({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 20.f, c.mask)), c.seen)
            << c.what;
    }
    // A layer changed at run time counts at once.
    scene.find("Default")->setLayer(GameObject::kIgnoreRaycastLayer);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 20.f, hit));
    // Default was nearest until its layer changed, and IgnoreRay was already skipped, so the third
    // box is now the first one seen.
    EXPECT_EQ(hit.gameObject()->name(), "Five");
}

TEST_F(RaycastTest, HiddenSwitchedOffAndDestroyedCollidersAreNotHit) {
    GameObject* a = box("A", {0.f, 0.f, 2.f}, {1.f, 1.f, 1.f});
    box("B", {0.f, 0.f, 4.f}, {1.f, 1.f, 1.f});
    RaycastHit hit;
    // Casts afresh on each call, so every state change below is judged by a new query; B stands
    // behind A and shows when A has dropped out.
    auto first = [&] {
        return world.raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 20.f, hit) ? hit.gameObject()->name()
                                                                          : std::string("none");
    };
    EXPECT_EQ(first(), "A");
    a->setActive(false);
    EXPECT_EQ(first(), "B");
    a->setActive(true);
    EXPECT_EQ(first(), "A");
    a->getComponent<engine::BoxCollider>()->setEnabled(false);
    EXPECT_EQ(first(), "B");
    a->getComponent<engine::BoxCollider>()->setEnabled(true);
    EXPECT_EQ(first(), "A");

    // A parent hidden hides the child's collider too.
    GameObject* parent = scene.createObject("Parent");
    a->setParent(parent);
    parent->setActive(false);
    EXPECT_EQ(first(), "B");
    // Shown again before the destroy, so that the last miss comes from the destruction and not
    // from the hidden parent.
    parent->setActive(true);

    scene.destroy(a);
    step();
    EXPECT_EQ(first(), "B");
    // Counts what the world still holds: B alone, with nothing left over from A.
    EXPECT_EQ(world.colliderCount(), 1u);
}

TEST_F(RaycastTest, TemplatesStayOutOfTheWorldAndTheirCopiesGoIn) {
    GameObject* crate = scene.createTemplate("Crate");
    crate->addComponent<engine::BoxCollider>()->size = {2.f, 2.f, 2.f};
    RaycastHit hit;
    EXPECT_FALSE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
    // glm::quat takes w first, so this is the identity rotation.
    GameObject* copy = scene.instantiate(*crate, {0.f, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_TRUE(world.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit));
    EXPECT_EQ(hit.gameObject(), copy);
    // The copy stands at the origin with height 2, which puts its top face at 1.
    EXPECT_NEAR(hit.point.y, 1.f, 1e-4f) << "the copy keeps the template's size";
    EXPECT_EQ(world.colliderCount(), 1u);
}

TEST_F(RaycastTest, CollidersFollowTheirTransformAfterAStep) {
    GameObject* parent = scene.createObject("Parent");
    GameObject* b = box("B", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    b->setParent(parent);
    RaycastHit hit;
    // Five units along z from the box, whose half size is 0.5, so the ray misses until the parent
    // has moved.
    const glm::vec3 origin(0.f, 10.f, 5.f);
    const glm::vec3 down(0.f, -1.f, 0.f);
    EXPECT_FALSE(world.raycast(origin, down, 20.f, hit));

    parent->transform().localPosition = {0.f, 0.f, 5.f};
    EXPECT_FALSE(world.raycast(origin, down, 20.f, hit)) << "rays see the last step's placement";
    step();
    ASSERT_TRUE(world.raycast(origin, down, 20.f, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);

    // Scale and rotation follow too: a box twice as tall, then turned on its side.
    b->transform().localScale = {1.f, 2.f, 1.f};
    // Brings the collider up to date without running a frame. At height 2 the top face rises from
    // 0.5 to 1.
    world.syncTransforms();
    ASSERT_TRUE(world.raycast(origin, down, 20.f, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-4f);
    // A quarter turn about z lays the doubled height along x, leaving the 1-wide side upright and
    // the top back at 0.5.
    b->transform().localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f));
    world.syncTransforms();
    ASSERT_TRUE(world.raycast(origin, down, 20.f, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
}

TEST_F(RaycastTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
    GameObject* water = box("Water", {0.f, 3.f, 0.f}, {10.f, 0.2f, 10.f}, true);
    water->setTag("Water");
    box("Roof", {0.f, 6.f, 0.f}, {10.f, 1.f, 10.f});
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 10.f, hit));
    EXPECT_TRUE(hit.gameObject()->compareTag("Water"));
    // The same ray passes the water, whose underside is at 2.9, and goes on to the roof at 5.5.
    ASSERT_TRUE(world.raycast({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 10.f, hit,
                              engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Roof");
}

TEST_F(RaycastTest, RaysStartingInsideAColliderDoNotHitIt) {
    // The water probe casts up from inside the player's own capsule.
    engine::CharacterController* player = controller({0.f, 1.f, 0.f});
    // Its underside is at 3.9, above the capsule's top at 2, so a ray that hit the capsule from
    // inside would report the player instead.
    box("Water", {0.f, 4.f, 0.f}, {10.f, 0.2f, 10.f}, true);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0.f, 1.f, 0.f}, {0.f, 1.f, 0.f}, 10.f, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Water");
    // From outside, the controller is there to be hit.
    ASSERT_TRUE(world.raycast({0.f, 1.f, -5.f}, {0.f, 0.f, 1.f}, 10.f, hit));
    EXPECT_EQ(hit.collider.get(), player);
    EXPECT_NEAR(hit.distance, 4.5f, 3e-3f) << "rays reach round shapes within about 2 mm";
}

} // namespace

// A load's worth of statics, then the steps in which the world settles them,
// then more coming, going and moving: every ray sees exactly what stands there.
TEST_F(RaycastTest, RaysFindEveryStaticOfALoadAndOfLaterChanges) {
    // 144 boxes, 3 apart and 1 wide, numbered row by row: box 14 is in column 2 of row 1, at x =
    // 6, z = 3.
    constexpr int kSide = 12;
    auto at = [](int i) {
        return glm::vec3(3.f * static_cast<float>(i % kSide), 0.f,
                         3.f * static_cast<float>(i / kSide));
    };
    std::vector<GameObject*> boxes;
    for (int i = 0; i < kSide * kSide; ++i) {
        boxes.push_back(box("Box" + std::to_string(i), at(i), {1.f, 1.f, 1.f}));
    }
    auto downAt = [&](const glm::vec3& p) {
        RaycastHit hit;
        return world.raycast(p + glm::vec3(0.f, 10.f, 0.f), {0.f, -1.f, 0.f}, 20.f, hit)
                   ? hit.gameObject()->name()
                   : std::string();
    };
    // The first pass runs before any step, the others after one more step each, so rays must be
    // right at every stage. Taking each seventh box still touches every column, because 7 and 12
    // share no factor.
    for (int frame = 0; frame < 8; ++frame) {
        for (int i = 0; i < kSide * kSide; i += 7) {
            ASSERT_EQ(downAt(at(i)), "Box" + std::to_string(i)) << "frame " << frame;
        }
        step();
    }
    // Halfway between box 0 and box 1 it spans x from 1 to 2, clear of both, so a ray down onto it
    // can hit nothing else.
    GameObject* late = box("Late", at(0) + glm::vec3(1.5f, 0.f, 0.f), {1.f, 1.f, 1.f});
    scene.destroy(boxes[5]);
    // The rays start at y = 10 and are 20 long, so they end at -10, well above this box's top at
    // -19.5.
    boxes[6]->transform().localPosition.y = -20.f;
    step(4);
    EXPECT_EQ(downAt(at(0) + glm::vec3(1.5f, 0.f, 0.f)), late->name());
    EXPECT_EQ(downAt(at(5)), "");
    EXPECT_EQ(downAt(at(6)), "");
    // The untouched boxes must all still be found, in case a change to one collider disturbs its
    // neighbours.
    for (int i = 0; i < kSide * kSide; ++i) {
        if (i != 5 && i != 6) {
            EXPECT_EQ(downAt(at(i)), "Box" + std::to_string(i));
        }
    }
}
