// The navigation mesh of the shipped scene 1, built by a real session.
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "support/ShippedGame.h"

TEST_F(ShippedGameTest, SceneOneBuildsAMeshOverItsGround) {
    open();
    engine::NavigationWorld* nav = engine::NavigationWorld::current();
    ASSERT_TRUE(nav);
    ASSERT_TRUE(nav->hasMesh());
    EXPECT_GT(nav->polygonCount(), 10u);
    std::cout << "scene 1 navigation mesh: " << nav->polygonCount() << " polygons in "
              << nav->lastBuildMilliseconds() << " ms\n";
    // The start area, open meadow in several directions.
    for (const glm::vec3 p : {glm::vec3(0.f, 0.f, 5.f), glm::vec3(2.f, 0.f, 5.f),
                              glm::vec3(0.f, 0.f, 3.f), glm::vec3(1.f, 0.f, 7.f)}) {
        EXPECT_TRUE(nav->isOnMesh(p)) << p.x << "," << p.z;
    }
    // Solids stand out of it: the stone's top and inside, inside the ground.
    EXPECT_FALSE(nav->isOnMesh({10.f, 6.f, 10.f}, 0.5f));
    EXPECT_FALSE(nav->isOnMesh({10.f, 0.f, 10.f}, 0.5f));
    EXPECT_FALSE(nav->isOnMesh({0.f, -3.f, 30.f}, 0.5f));
    glm::vec3 onMesh;
    EXPECT_TRUE(nav->nearestPoint({0.f, 0.5f, 5.f}, onMesh));
    EXPECT_NEAR(onMesh.y, 0.f, 0.06f); // the mesh lies on the ground's top
}

TEST_F(ShippedGameTest, DeveloperLinesOnlyInTheDevelopmentRunAndClearedEveryFrame) {
    open(/*dev=*/true);
    EXPECT_TRUE(engine::DebugDraw::enabled());
    engine::DebugDraw::line({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, engine::DebugDraw::kYellow);
    frames(1); // headless: nothing draws them, the frame's end drops them
    EXPECT_TRUE(engine::DebugDraw::lines().empty());
    close();
    open();
    EXPECT_FALSE(engine::DebugDraw::enabled());
}

// Across scene 1 and up a hill: the agent stays on the mesh and stands on
// what the physics world holds up (a ray down from above meets its feet).
TEST_F(ShippedGameTest, AnAgentCrossesSceneOneStandingOnTheGround) {
    open();
    engine::GameObject* o = rt().scene.createObject("Walker");
    o->transform().setPosition({0.f, 0.f, 5.f});
    auto* agent = o->addComponent<engine::NavMeshAgent>();
    agent->speed = 6.f;
    frames(1);
    ASSERT_TRUE(agent->isOnNavMesh());
    engine::NavigationWorld& nav = engine::navigation();
    glm::vec3 hillTop;
    ASSERT_TRUE(nav.nearestPoint({12.55f, 2.f, 37.91f}, hillTop, {1.f, 3.f, 1.f}));
    EXPECT_GT(hillTop.y, 1.5f);
    for (const glm::vec3 goal : {hillTop, glm::vec3(-30.f, 0.f, 40.f)}) {
        ASSERT_TRUE(agent->SetDestination(goal));
        float worst = 0.f;
        int f = 0;
        for (; f < 1500 && glm::distance(o->transform().position(), agent->destination()) > 0.3f;
             ++f) {
            frames(1);
            const glm::vec3 p = o->transform().position();
            ASSERT_TRUE(nav.isOnMesh(p)) << p.x << "," << p.y << "," << p.z;
            engine::RaycastHit hit;
            if (engine::physics().raycast(p + glm::vec3(0.f, 3.f, 0.f), {0.f, -1.f, 0.f}, 6.f, hit,
                                          engine::kDefaultRaycastLayers,
                                          engine::TriggerQuery::Ignore)) {
                worst = std::max(worst, std::abs(hit.point.y - p.y));
            }
        }
        EXPECT_LT(f, 1500) << "never got to " << goal.x << "," << goal.z;
        EXPECT_LT(worst, 0.15f) << "on the way to " << goal.x << "," << goal.z;
    }
}
