// Colliders follow every way their placement can change (their own transform
// or any parent's, written through a setter or straight into the fields),
// and reports stay sound when listeners remove colliders mid-delivery.
#include "physics_fixture.h"

#include <functional>
#include <map>
#include <ostream>

namespace {

using engine::GameObject;

// A ray straight down onto x; what it hits, or "" for a miss.
std::string downAt(engine::PhysicsWorld& world, float x) {
    engine::RaycastHit hit;
    if (!world.raycast({x, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f, hit)) {
        return "";
    }
    return hit.gameObject()->name();
}

// A 1-wide static box named "Box" at x = 0 under Grand > Parent > Box (all
// at the origin), then a change that should put it at x = 5.
struct MoveCase {
    const char* name;
    std::function<void(GameObject& grand, GameObject& parent, GameObject& box)> move;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveTest : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, RaySeesTheColliderAtItsNewPlaceAfterTheNextStep) {
    GameObject* grand = scene.createObject("Grand");
    GameObject* parent = scene.createObject("Parent", grand);
    GameObject* b = box("Box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    b->setParent(parent, false);
    step(3);
    ASSERT_EQ(downAt(world, 0.f), "Box");
    ASSERT_EQ(downAt(world, 5.f), "");

    GetParam().move(*grand, *parent, *b);
    step();
    EXPECT_EQ(downAt(world, 5.f), "Box");
    EXPECT_EQ(downAt(world, 0.f), "");
    // And it stays there while nothing else changes.
    step(3);
    EXPECT_EQ(downAt(world, 5.f), "Box");
}

INSTANTIATE_TEST_SUITE_P(
    Placements, MoveTest,
    ::testing::Values(MoveCase{"OwnSetter",
                               [](GameObject&, GameObject&, GameObject& b) {
                                   b.transform().setPosition({5.f, 0.f, 0.f});
                               }},
                      MoveCase{"OwnFieldComponent",
                               [](GameObject&, GameObject&, GameObject& b) {
                                   b.transform().localPosition.x = 5.f;
                               }},
                      MoveCase{"Parent",
                               [](GameObject&, GameObject& p, GameObject&) {
                                   p.transform().localPosition = {5.f, 0.f, 0.f};
                               }},
                      MoveCase{"Grandparent",
                               [](GameObject& g, GameObject&, GameObject&) {
                                   g.transform().localPosition = {5.f, 0.f, 0.f};
                               }},
                      // Turned a half turn about a point 2.5 to the right.
                      MoveCase{"GrandparentTurned",
                               [](GameObject& g, GameObject& p, GameObject&) {
                                   g.transform().localPosition = {2.5f, 0.f, 0.f};
                                   p.transform().localPosition = {-2.5f, 0.f, 0.f};
                                   g.transform().setLocalEulerAngles({0.f, 180.f, 0.f});
                               }},
                      MoveCase{"ParentScaled",
                               [](GameObject&, GameObject& p, GameObject& b) {
                                   b.transform().localPosition = {1.f, 0.f, 0.f};
                                   p.transform().localScale = {5.f, 1.f, 1.f};
                               }},
                      // Reparented, keeping its local place, under an object standing at 5.
                      MoveCase{"NewParent",
                               [](GameObject&, GameObject& p, GameObject& b) {
                                   GameObject* other = p.scene().createObject("Other");
                                   other->transform().localPosition = {5.f, 0.f, 0.f};
                                   b.setParent(other, false);
                               }},
                      // Reparented under a new object that is itself moved afterwards.
                      MoveCase{"NewParentMovedLater",
                               [](GameObject&, GameObject& p, GameObject& b) {
                                   GameObject* other = p.scene().createObject("Other");
                                   b.setParent(other, false);
                                   other->transform().localPosition = {5.f, 0.f, 0.f};
                               }}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A parent moved after the child's collider is reparented and seen once
// there: the new parent is watched from then on.
TEST_F(PhysicsTest, ColliderFollowsANewParentInLaterSteps) {
    GameObject* b = box("Box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    GameObject* carrier = scene.createObject("Carrier");
    step();
    b->setParent(carrier, false);
    step();
    ASSERT_EQ(downAt(world, 0.f), "Box");
    for (float x : {2.f, 4.f, 6.f}) {
        carrier->transform().localPosition = {x, 0.f, 0.f};
        step();
        EXPECT_EQ(downAt(world, x), "Box") << x;
    }
}

// A kinematic body on a moving parent carries its trigger child along.
TEST_F(PhysicsTest, TriggerOnABodyFollowsWhenTheBodysParentMoves) {
    GameObject* rig = scene.createObject("Rig");
    GameObject* body = scene.createObject("Body", rig);
    body->addComponent<engine::Rigidbody>()->isKinematic = true;
    GameObject* zone = box("Zone", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, true);
    zone->setParent(body, false);
    step();
    ASSERT_EQ(downAt(world, 0.f), "Zone");
    rig->transform().localPosition = {5.f, 0.f, 0.f};
    step();
    EXPECT_EQ(downAt(world, 5.f), "Zone");
    EXPECT_EQ(downAt(world, 0.f), "");
}

// Two trigger zones over one kinematic body; a listener removes a collider
// in the middle of the delivery, in each of the ways a script can.
struct RemoveCase {
    const char* name;
    std::function<void(engine::Scene&, engine::Collider&)> remove;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoveDuringReportTest : public PhysicsTest,
                               public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveDuringReportTest, RemovedColliderIsNotReportedAgain) {
    GameObject* mover = box("Mover", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    mover->addComponent<engine::Rigidbody>()->isKinematic = true;
    auto* heard = mover->addComponent<Recorder>();
    GameObject* a = box("A", {0.3f, 0.f, 0.f}, {1.f, 1.f, 1.f}, true);
    GameObject* b = box("B", {-0.3f, 0.f, 0.f}, {1.f, 1.f, 1.f}, true);
    // What each zone hears, kept outside it: a removed zone may be gone.
    std::map<std::string, std::vector<std::string>> zones;
    for (GameObject* zone : {a, b}) {
        zone->addComponent<Recorder>()->react = [&zones, zone](const std::string& kind,
                                                               engine::Collider& other) {
            zones[zone->name()].push_back(kind + ":" + other.gameObject().name());
        };
    }
    // The mover removes the zone it has not heard of yet, whichever comes first.
    bool done = false;
    heard->react = [&](const std::string&, engine::Collider& other) {
        if (!done) {
            done = true;
            GameObject* rest = &other.gameObject() == a ? b : a;
            GetParam().remove(scene, *rest->getComponent<engine::BoxCollider>());
        }
    };
    step(4);
    ASSERT_TRUE(done);
    // The mover heard of one zone only; the removed one heard nothing.
    ASSERT_EQ(heard->events.size(), 1u) << ::testing::PrintToString(heard->events);
    const bool keptA = heard->events.front() == "triggerEnter:A";
    EXPECT_TRUE(zones[keptA ? "B" : "A"].empty())
        << ::testing::PrintToString(zones[keptA ? "B" : "A"]);
    EXPECT_EQ(zones[keptA ? "A" : "B"], (std::vector<std::string>{"triggerEnter:Mover"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RemoveDuringReportTest,
    ::testing::Values(
        RemoveCase{"DestroyComponent",
                   [](engine::Scene& s, engine::Collider& c) { s.destroy(&c); }},
        RemoveCase{"DestroyObject",
                   [](engine::Scene& s, engine::Collider& c) { s.destroy(&c.gameObject()); }},
        RemoveCase{"Disable", [](engine::Scene&, engine::Collider& c) { c.setEnabled(false); }},
        RemoveCase{"Hide",
                   [](engine::Scene&, engine::Collider& c) { c.gameObject().setActive(false); }}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

// A listener that removes a later listener on the same object: that one is
// not called.
TEST_F(PhysicsTest, ListenerRemovedByAnEarlierOneIsNotCalled) {
    GameObject* mover = box("Mover", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    mover->addComponent<engine::Rigidbody>()->isKinematic = true;
    auto* first = mover->addComponent<Recorder>();
    auto* second = mover->addComponent<Recorder>();
    first->react = [&](const std::string&, engine::Collider&) { scene.destroy(second); };
    // The second is gone after the frame: it notes its calls outside itself.
    bool secondCalled = false;
    second->react = [&](const std::string&, engine::Collider&) { secondCalled = true; };
    box("Zone", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, true);
    step(3);
    EXPECT_EQ(first->events, (std::vector<std::string>{"triggerEnter:Zone"}));
    EXPECT_FALSE(secondCalled);
}

} // namespace
