/*
 * Tests place boxes and agents in one scene, then call frames() to let the physics and navigation
 * systems act on them. The first frame bakes the mesh, so nav.settings and the solids are set
 * before it. A collider added later needs a frame to start and then a call to nav.build().
 */
#pragma once
// A headless scene with physics and navigation, stepped 0.02 s a frame, and
// the few shapes the navigation tests need: ground, solid boxes, agents.
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_modifier.h"
#include "engine/navigation/nav_obstacle.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "support/GameFixture.h"

#include <glm/glm.hpp>
#include <string>

class NavFixture : public GameFixture {
protected:
    static constexpr float kDt = 0.02f;

    NavFixture() {
        rt.addSystem(&physicsWorld);
        rt.addSystem(&nav);
    }

    engine::GameObject* box(const std::string& name, const glm::vec3& position,
                            const glm::vec3& size) {
        engine::GameObject* o = scene.createObject(name);
        o->transform().setPosition(position);
        o->addComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    // Ground with its top at y = 0.
    engine::GameObject* ground(float extent = 30.f) {
        // The box is centred on its position and extent is its full width: a centre at -1 with
        // height 2 puts the top at 0, and 30 reaches from -15 to 15.
        return box("Ground", {0.f, -1.f, 0.f}, {extent, 2.f, extent});
    }
    engine::NavMeshAgent* agent(const glm::vec3& position, const std::string& name = "Agent") {
        engine::GameObject* o = scene.createObject(name);
        o->transform().setPosition(position);
        return o->addComponent<engine::NavMeshAgent>();
    }
    static glm::vec3 pos(const engine::Component* c) { return c->transform().position(); }
    static float flatDistance(glm::vec3 a, glm::vec3 b) {
        // Both points are copies, so flattening them leaves the caller's heights alone.
        a.y = b.y = 0.f;
        return glm::distance(a, b);
    }
    void frames(int n) { step(n, kDt); }

    engine::PhysicsWorld physicsWorld;
    engine::NavigationWorld nav;
};
