// The meadow's enemies as shipped: the three kinds at enemy points of scene 1,
// templates that carry everything their controller reaches for, enemies that
// stand on the ground and walk the ant road, and a road on the navigation
// mesh that only the enemies' eyes see.
#include "core/TutorialController.h"
#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "inventory/Item.h"
#include "movement/PelloMovement.h"
#include "support/ShippedGame.h"
#include "world/AntController.h"
#include "world/BoxWithLoot.h"
#include "world/EnemyController.h"
#include "world/MobController.h"
#include "world/MobPoint.h"
#include "world/RoadAntWithBox.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using Types = EnemyController::Types;

// Opens the shipped scene and gathers its enemy points, so that the tests check the real content
// and not objects made for the purpose. A failed ASSERT in SetUp keeps the test body from running,
// which is why the bodies use the road and the points without checking them again.
class EnemyContentTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        open();
        ASSERT_TRUE(RoadAntWithBox::instance);
        const engine::GameObject* holder = rt().scene.find("EnemyPoints");
        ASSERT_TRUE(holder && holder->getComponent<MobController>());
        for (const auto& p : holder->getComponent<MobController>()->points) {
            ASSERT_TRUE(p && p->prefab_enemy);
            // Plain pointers into the open scene, which owns the points; they are good only as
            // long as that scene is loaded.
            points.push_back(p.get());
        }
    }

    // Reads the controller from the template, not from a spawned enemy. It returns a reference, so
    // each point's template must carry an EnemyController.
    static const EnemyController& controllerOf(const MobPoint& p) {
        const EnemyController* e = p.prefab_enemy->getComponent<EnemyController>();
        EXPECT_TRUE(e) << p.gameObject().name();
        return *e;
    }

    // World positions in the order of the waypoint list, read afresh on each call.
    std::vector<glm::vec3> road() const {
        std::vector<glm::vec3> out;
        for (const auto& w : RoadAntWithBox::instance->points) {
            out.push_back(w->transform().position());
        }
        return out;
    }

    // The model's lowest point: the feet that stand on the ground.
    static float lowestPoint(const engine::GameObject& root) {
        // Starts far above any model, so an enemy without a visible mesh returns 1e9 and fails the
        // ground check instead of passing by chance.
        float low = 1e9f;
        // Held in a std::function so that the lambda can call itself for the children. Hidden
        // parts are left out of the minimum, but the walk still goes through them.
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
            if (const auto* m = o.getComponent<engine::MeshRenderer>();
                m && o.activeInHierarchy()) {
                low = std::min(low, m->bounds().min.y);
            }
            for (const engine::GameObject* c : o.children()) {
                walk(*c);
            }
        };
        walk(root);
        return low;
    }

    // The height of the world's solid surface under a point, the enemy's own
    // body left out.
    static float groundBelow(const engine::GameObject& enemy, glm::vec3 at) {
        // Starting 3 units up, the ray of length 10 covers the ground from 3 above the point to 7
        // below it, so a body that has sunk in a little still finds the surface.
        at.y += 3.f;
        for (const engine::RaycastHit& hit : engine::PhysicsWorld::current()->raycastAll(
                 at, {0.f, -1.f, 0.f}, 10.f, engine::kAllLayers, engine::TriggerQuery::Ignore)) {
            // The first hit that is not part of the enemy is taken as the ground, so this relies
            // on the hits coming nearest first.
            if (!hit.gameObject()->isChildOf(&enemy)) {
                return hit.point.y;
            }
        }
        // Records the failure without ending the test, so the remaining enemies are still checked;
        // the 0 is just a value to return.
        ADD_FAILURE() << "no ground under " << enemy.name();
        return 0.f;
    }

    std::vector<MobPoint*> points;
};

TEST_F(EnemyContentTest, SceneOneHasEveryKindAtLevelZeroPointsAndTheSpiderByThePond) {
    ASSERT_GE(points.size(), 3u);
    std::map<Types, int> kinds;
    for (const MobPoint* p : points) {
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_EQ(p->level, 0);
        EXPECT_GE(p->spawn_timer, 30) << "a killed enemy is not back at once";
        EXPECT_LE(p->spawn_timer, 600);
        const Types type = controllerOf(*p).type;
        ++kinds[type];
        const glm::vec3 at = p->transform().position();
        if (type == Types::Spider) {
            // Distances are taken in the x and z plane, so the height of the ground does not
            // count.
            EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(-18.f, -6.f)), 12.f)
                << "by the pond";
        }
        EXPECT_GT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(0.f, 5.f)), 8.f)
            << "away from the start";
    }
    // The three minimums add up to four points, so they ask for more than the size check at the
    // top.
    EXPECT_GE(kinds[Types::Attack], 2);
    EXPECT_GE(kinds[Types::Box], 1);
    EXPECT_GE(kinds[Types::Spider], 1);
}

TEST_F(EnemyContentTest, EveryTemplateCarriesWhatItsControllerReachesFor) {
    const auto* player = rt().scene.find("Player")->getComponent<Pello::PelloMovement>();
    ASSERT_TRUE(player);
    // The longest distance between any two waypoints. From one end of the road, an ant must be
    // able to notice the other, so this is the least detection distance a box carrier may have.
    float roadSpan = 0.f;
    for (const glm::vec3& a : road()) {
        for (const glm::vec3& b : road()) {
            roadSpan = std::max(roadSpan, glm::distance(a, b));
        }
    }
    for (const MobPoint* p : points) {
        const engine::GameObject& root = *p->prefab_enemy;
        SCOPED_TRACE(root.name());
        const EnemyController& e = controllerOf(*p);
        EXPECT_EQ(root.tag(), "Enemy");
        EXPECT_EQ(root.layer(), engine::GameObject::kDefaultLayer) << "the aim ray must hit it";

        const auto* agent = root.getComponent<engine::NavMeshAgent>();
        ASSERT_TRUE(agent);
        // Box carriers are left out: they need neither damage nor a speed between the player's
        // walk and run.
        if (e.type != Types::Box) {
            EXPECT_GT(e.damage, 0.f);
            EXPECT_GT(agent->speed, player->walkSpeed) << "a walking player is caught";
            EXPECT_LT(agent->speed, player->runSpeed) << "a running one gets away";
        }
        const auto* body = root.getComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        // The navigation agent moves the enemy. A kinematic body without gravity follows along and
        // is not pushed or pulled by the physics as well.
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(body->useGravity);
        const auto* box = root.getComponent<engine::BoxCollider>();
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isTrigger);

        // The eye looks forward from inside the body, so the view ray never
        // starts by hitting its own enemy.
        ASSERT_TRUE(e.EnemyEye && e.EnemyEye->isChildOf(&root));
        // A local position is relative to the direct parent, so comparing it with the collider's
        // centre fits an eye placed right under the root. It must lie less than half the box's
        // size from the centre on every axis.
        const glm::vec3 eye = e.EnemyEye->transform().localPosition;
        EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(eye - box->center), box->size * 0.5f)));
        // A dot product above 0.99 allows the eye to be turned about 8 degrees from the body's
        // forward direction.
        EXPECT_GT(glm::dot(e.EnemyEye->transform().forward(), root.transform().forward()), 0.99f);

        ASSERT_TRUE(e.zombie && e.zombie->gameObject().isChildOf(&root));
        const engine::AnimatorController& c = e.zombie->controller;
        std::set<std::string> bools;
        for (const auto& b : c.boolParameters) {
            bools.insert(b.name);
        }
        // The sets must match exactly, so an extra parameter fails as well as a missing one, while
        // their order does not matter.
        EXPECT_EQ(bools, (std::set<std::string>{"walk", "run", "death"}));
        EXPECT_EQ(c.triggers, std::vector<std::string>{"attack"});
        std::map<std::string, const engine::AnimationState*> states;
        for (const auto& s : c.states) {
            states[s.name] = &s;
        }
        for (const char* s : {"Stay", "Walk", "Run", "Attack", "Death"}) {
            EXPECT_TRUE(states.count(s)) << s;
        }
        // Stops the test here if the state is missing, because the square brackets below would
        // then add a null entry and follow it.
        ASSERT_TRUE(states.count("Attack"));
        // A sorted copy, so the checks go by time and not by the order in which the events were
        // written. Events at the same time keep their order.
        auto events = states["Attack"]->events;
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].name, "AttackStateOn");
        EXPECT_FLOAT_EQ(events[0].time, 0.f);
        EXPECT_EQ(events[1].name, "Attack");
        // The hit falls after the swing has started, and the closing event sits exactly at the
        // clip's length, so the attack state lasts for the whole clip.
        EXPECT_GT(events[1].time, 0.f);
        EXPECT_EQ(events[2].name, "AttackStateOff");
        EXPECT_FLOAT_EQ(events[2].time, states["Attack"]->length);
        // Every part a track moves is on the model.
        for (const auto& s : c.states) {
            for (const auto& t : s.motion.tracks) {
                const engine::GameObject& model = e.zombie->gameObject();
                // A target with a slash is a path from the model's root; a plain name is looked up
                // with the descendant helper, which takes a non-const object, hence the cast.
                EXPECT_TRUE(t.target.find('/') != std::string::npos
                                ? model.findChild(t.target)
                                : descendant(const_cast<engine::GameObject&>(model), t.target))
                    << s.name << ": " << t.target;
            }
        }
        const auto* relay = e.zombie->gameObject().getComponent<AntController>();
        ASSERT_TRUE(relay);
        EXPECT_EQ(relay->jj.get(), &e);

        if (e.type == Types::Box) {
            EXPECT_TRUE(e.boxOnEnemy && e.boxOnEnemy->isChildOf(&root));
            ASSERT_TRUE(e.dropBox);
            EXPECT_TRUE(e.dropBox->getComponent<BoxWithLoot>());
            // With a reach at least as long as the road's span, a carrier at any waypoint has all
            // the others within its distance.
            EXPECT_GE(e.DetectionDistance, roadSpan) << "it must notice every waypoint";
        } else {
            EXPECT_GE(e.countLootinBox, 1);
            EXPECT_FALSE(e.lootDrop.empty());
            for (const auto& item : e.lootDrop) {
                EXPECT_TRUE(item) << "a loot drop names an item template";
            }
        }
    }
}

TEST_F(EnemyContentTest, AFewSecondsInEnemiesStandOnTheGroundAndRoadAntsWalkTheRoad) {
    frames(150); // the points bring their enemies at the first check
    std::vector<engine::GameObject*> enemies = rt().scene.findAllWithTag("Enemy");
    // Each point has to have brought at least one enemy by now; the second phase below then
    // follows just these.
    ASSERT_GE(enemies.size(), points.size());
    // The way walked, frame by frame: an ant that turns back at a waypoint
    // may end up near where it was.
    std::map<engine::GameObject*, float> walked;
    std::map<engine::GameObject*, glm::vec3> last;
    for (engine::GameObject* e : enemies) {
        // Seeds the last positions, so the first frame adds a real step and not the distance from
        // the origin. The walked totals need no such start, since a new map entry is 0.
        last[e] = e->transform().position();
    }
    for (int i = 0; i < 200; ++i) {
        frames(1);
        for (engine::GameObject* e : enemies) {
            walked[e] += glm::distance(e->transform().position(), last[e]);
            // Updated after the distance is added; the other way round every step would come out
            // as 0.
            last[e] = e->transform().position();
        }
    }
    const std::vector<glm::vec3> waypoints = road();
    // Starts inside out, so the first waypoint sets both corners. The box around the road is then
    // widened by 4 units on each side in the check below.
    glm::vec3 low(1e9f), high(-1e9f);
    for (const glm::vec3& w : waypoints) {
        low = glm::min(low, w);
        high = glm::max(high, w);
    }
    int walking = 0;
    for (engine::GameObject* e : enemies) {
        SCOPED_TRACE(e->name());
        const glm::vec3 at = e->transform().position();
        EXPECT_NEAR(lowestPoint(*e), groundBelow(*e, at), 0.1f) << "feet on the ground";
        const auto* c = e->getComponent<EnemyController>();
        ASSERT_TRUE(c);
        // The ground check above holds for every kind, while the target, distance and road checks
        // that follow are for the Attack kind alone.
        if (c->type != Types::Attack) {
            continue;
        }
        ASSERT_TRUE(c->Target);
        // This local name hides the fixture's points: here it means the waypoints of the road, not
        // the places where enemies appear.
        const auto& points = RoadAntWithBox::instance->points;
        EXPECT_NE(std::find(points.begin(), points.end(), c->Target), points.end())
            << "a calm road ant heads for a waypoint";
        EXPECT_GT(walked[e], 6.f) << "it walks";
        EXPECT_TRUE(at.x > low.x - 4.f && at.x < high.x + 4.f && at.z > low.z - 4.f &&
                    at.z < high.z + 4.f)
            << "it keeps to the road: " << at.x << ", " << at.z;
        ++walking;
    }
    // Without this the test would pass even if no enemy of the Attack kind had appeared, as the
    // loop would have skipped them all.
    EXPECT_GE(walking, 2);
}

TEST_F(EnemyContentTest, EveryWaypointLiesOnTheMeshAndOnlyTheEnemysRaySeesIt) {
    engine::NavigationWorld* nav = engine::NavigationWorld::current();
    ASSERT_TRUE(nav && nav->hasMesh());
    const engine::PhysicsWorld& physics = *engine::PhysicsWorld::current();
    ASSERT_GE(RoadAntWithBox::instance->points.size(), 4u);
    for (const auto& w : RoadAntWithBox::instance->points) {
        SCOPED_TRACE(w->name());
        const glm::vec3 at = w->transform().position();
        EXPECT_TRUE(nav->isOnMesh(at)) << at.x << ", " << at.z;
        EXPECT_EQ(w->layer(), engine::GameObject::kIgnoreRaycastLayer);
        // From an enemy's eye height a few units off, level with the ground.
        const glm::vec3 eye = at + glm::vec3(3.f, 0.5f, 0.f);
        engine::RaycastHit hit;
        // The same ray is cast twice. With all layers it must stop at the waypoint; with the
        // default layers it must go on and hit something else, since the waypoints lie on the
        // layer that the default leaves out.
        ASSERT_TRUE(physics.raycast(eye, at - eye, 10.f, hit, engine::kAllLayers));
        EXPECT_EQ(hit.gameObject(), w.get()) << "the enemy's view test hits the waypoint";
        // The hit is reused from the first ray, so a miss has to end the test here, before the old
        // result could be read as the new one.
        ASSERT_TRUE(physics.raycast(eye, at - eye, 10.f, hit));
        EXPECT_NE(hit.gameObject(), w.get()) << "the player's aim passes through";
    }
}

// Goes through what step 15 switches on and makes sure that no button there moves the tutorial
// forward.
TEST_F(EnemyContentTest, KillingAnEnemyIsTheOnlyWayPastTutorialStepFifteen) {
    const TutorialController& tutorial = *TutorialController::instance;
    ASSERT_GT(tutorial.tutorialSteps.size(), 15u);
    int shown = 0;
    for (const auto& o : tutorial.tutorialSteps[15].activeObj) {
        ASSERT_TRUE(o);
        ++shown;
        // Walks the whole tree below the object, hidden children included, because a button could
        // be shown later during the step.
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& g) {
            if (const auto* b = g.getComponent<engine::Button>()) {
                for (const auto& binding : b->onClick) {
                    // The action is compared by its registered name, so if that name changes it
                    // has to change here too, or the check would pass without testing anything.
                    EXPECT_NE(binding.call, "TutorialController.button_changeTutorial") << g.name();
                }
            }
            for (const engine::GameObject* c : g.children()) {
                walk(*c);
            }
        };
        walk(*o);
    }
    // An empty list would pass the loop above without a single check, so the step must show at
    // least one object.
    EXPECT_GT(shown, 0) << "the step still tells the player what to do";
}

} // namespace
