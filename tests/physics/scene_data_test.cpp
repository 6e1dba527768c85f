/*
 * Loads a scene from JSON text and checks that the physics components carry the given fields and
 * then work in the world. The text is parsed into a document, made into a scene builder,
 * registered under an index and loaded; rays, steps and controller moves then test the result.
 */
#include "physics_fixture.h"

#include "engine/physics/physics_components.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"

namespace {

using engine::GameObject;

class PhysicsSceneDataTest : public PhysicsTest {};

TEST_F(PhysicsSceneDataTest, ComponentsAndTheirFieldsComeFromSceneData) {
    // The type names used in the text have to be registered before the scene is built from them.
    engine::registerPhysicsComponents(engine::ComponentRegistry::global());
    // Ground is two triangles forming a 20 by 20 square at y = 0. Broken names vertex 7 where only
    // 0 to 2 exist.
    const char* json = R"({ "objects": [
      { "name": "Ground", "components": [ { "type": "MeshCollider",
          "vertices": [-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10],
          "indices": [0, 1, 2, 0, 2, 3] } ] },
      { "name": "Crate", "position": [0, 3, 0], "components": [
          { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0] },
          { "type": "Rigidbody", "mass": 3, "isKinematic": false, "useGravity": true } ] },
      { "name": "Ball", "position": [4, 1, 4], "components": [
          { "type": "SphereCollider", "radius": 0.25, "isTrigger": true } ] },
      { "name": "Post", "position": [-4, 1, 4], "components": [
          { "type": "CapsuleCollider", "radius": 0.3, "height": 2, "center": [0, 0.5, 0] } ] },
      { "name": "Player", "position": [4, 2, -4], "components": [
          { "type": "CharacterController", "center": [0, 0.75, 0], "radius": 0.3,
            "height": 1.5, "slopeLimit": 40, "stepOffset": 0.2, "skinWidth": 0.01,
            "maxSlideIterations": 2 } ] },
      { "name": "Broken", "components": [ { "type": "MeshCollider",
          "vertices": [0, 0, 0, 1, 0, 0, 0, 0, 1], "indices": [0, 1, 7] } ] }
    ] })";
    std::string error;
    auto doc = engine::SceneDocument::parse(json, error);
    ASSERT_TRUE(doc) << error;
    scene.registerScene(7, engine::sceneBuilder(doc));
    scene.loadNow(7);

    auto* player = scene.find("Player")->getComponent<engine::CharacterController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->height, 1.5f);
    EXPECT_EQ(player->slopeLimit, 40.f);
    EXPECT_EQ(player->stepOffset, 0.2f);
    EXPECT_EQ(player->skinWidth, 0.01f);
    EXPECT_EQ(player->maxSlideIterations, 2);
    EXPECT_EQ(scene.find("Crate")->getComponent<engine::Rigidbody>()->mass, 3.f);
    EXPECT_TRUE(scene.find("Ball")->getComponent<engine::SphereCollider>()->isTrigger);
    EXPECT_EQ(scene.find("Post")->getComponent<engine::CapsuleCollider>()->center.y, 0.5f);

    // The mesh is a floor: rays find it, bodies land on it, controllers stand on it.
    engine::RaycastHit hit;
    // The point x = z = 2 lies on the diagonal the two triangles share, so a gap along their
    // common edge would let this ray through.
    ASSERT_TRUE(world.raycast({2.f, 5.f, 2.f}, {0.f, -1.f, 0.f}, 10.f, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ground");
    EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);
    // By the right-hand rule this winding would face down; the expected normal points up, toward
    // the ray's start.
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
    step(80);
    EXPECT_NEAR(scene.find("Crate")->transform().position().y, 0.5f, 0.02f);
    settle(*player, 40);
    EXPECT_TRUE(player->isGrounded());
    // The controller comes to rest its skinWidth of 0.01 above the floor, not on it.
    EXPECT_NEAR(player->bounds().min.y, 0.01f, 2e-3f);

    // The capsule stands on its centre: its top is 0.5 + 1 above the object.
    ASSERT_TRUE(world.raycast({-4.f, 5.f, 4.f}, {0.f, -1.f, 0.f}, 10.f, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Post");
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);

    // Bad triangles are warned about and stay out of the world.
    EXPECT_FALSE(scene.find("Broken")->getComponent<engine::MeshCollider>()->inWorld());
    // The bad mesh costs only its own collider: the objects checked above came from the same load.
    EXPECT_TRUE(log.contains("outside its 3 vertices"));
}

} // namespace
