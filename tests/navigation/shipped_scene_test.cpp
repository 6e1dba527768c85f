// The navigation mesh of the shipped scene 1, built by a real session.
#include "engine/navigation/navigation_world.h"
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
