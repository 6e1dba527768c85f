// Agents on the crowd: paths around solids, staying on the mesh, stop and go,
// speed, turning, cut-out volumes, obstacles, and leaving the crowd.
#include "engine/render/debug_draw.h"
#include "nav_fixture.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace {

float yawOf(const engine::Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

float yawDifference(float a, float b) {
    float d = std::fmod(a - b + 540.f, 360.f) - 180.f;
    return d;
}

} // namespace

TEST_F(NavFixture, AgentGoesAroundASolidBoxAndNeverLeavesTheMesh) {
    ground();
    const engine::Bounds wall{{-4.f, 0.f, -0.5f}, {4.f, 2.f, 0.5f}};
    box("Wall", wall.center(), wall.size());
    engine::NavMeshAgent* a = agent({0.f, 0.f, -5.f});
    frames(1);
    ASSERT_TRUE(nav.hasMesh());
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 5.f}));
    frames(1);
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), 12.f); // around the wall, not through it

    float widest = 0.f;
    for (int i = 0; i < 400 && flatDistance(pos(a), {0.f, 0.f, 5.f}) > 0.2f; ++i) {
        frames(1);
        const glm::vec3 p = pos(a);
        ASSERT_TRUE(nav.isOnMesh(p)) << "frame " << i << " at " << p.x << "," << p.y << "," << p.z;
        ASSERT_FALSE(std::abs(p.x) < 4.f + 0.25f && std::abs(p.z) < 0.5f + 0.25f)
            << "inside the wall at frame " << i;
        widest = std::max(widest, std::abs(p.x));
    }
    EXPECT_LT(flatDistance(pos(a), {0.f, 0.f, 5.f}), 0.2f);
    EXPECT_NEAR(pos(a).y, 0.f, 0.05f); // stands on the ground
    EXPECT_GT(widest, 4.f);
}

TEST_F(NavFixture, TopsAndInsidesOfSolidsAndFarPointsAreNoDestination) {
    ground();
    box("Stone", {5.f, 2.f, 5.f}, {4.f, 4.f, 4.f});
    engine::NavMeshAgent* a = agent({0.f, 0.f, -5.f});
    frames(1);
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 5.f}));
    const glm::vec3 goal = a->destination();
    const struct {
        glm::vec3 where;
        const char* what;
    } refused[] = {
        {{5.f, 4.f, 5.f}, "the stone's top"},
        {{5.f, 0.f, 5.f}, "inside the stone"},
        {{0.f, -3.f, 0.f}, "under the ground"},
        {{100.f, 0.f, 100.f}, "far off the mesh"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(a->SetDestination(r.where)) << r.what;
        EXPECT_FALSE(nav.isOnMesh(r.where)) << r.what;
        EXPECT_EQ(a->destination(), goal) << r.what << " replaced the goal";
    }
    frames(300);
    EXPECT_LT(flatDistance(pos(a), {0.f, 0.f, 5.f}), 0.2f);
}

TEST_F(NavFixture, StopBrakesAndStandsKeepingTheGoalAndResumeGoesOn) {
    ground();
    engine::NavMeshAgent* a = agent({0.f, 0.f, -10.f});
    a->speed = 3.f;
    a->acceleration = 6.f;
    frames(1);
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 10.f}));
    frames(50); // 1 s: at full speed
    EXPECT_NEAR(glm::length(a->velocity()), 3.f, 0.1f);

    a->Stop();
    const glm::vec3 atStop = pos(a);
    frames(1);
    EXPECT_GT(glm::length(a->velocity()), 2.5f); // brakes, does not halt at once
    frames(30);                                  // 3 m/s at 6 m/s^2 is half a second
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    const glm::vec3 braked = pos(a);
    EXPECT_GT(braked.z - atStop.z, 0.5f);
    EXPECT_LT(braked.z - atStop.z, 1.2f);
    frames(50);
    EXPECT_LT(glm::distance(pos(a), braked), 0.01f);
    EXPECT_TRUE(a->isStopped());
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->destination().z, 10.f, 0.01f);

    a->Resume();
    frames(500);
    EXPECT_LT(flatDistance(pos(a), {0.f, 0.f, 10.f}), 0.2f);
}

TEST_F(NavFixture, AgentsKeepToTheirSpeed) {
    ground(60.f);
    const float speeds[] = {1.f, 3.5f, 7.f};
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i) {
        agents.push_back(agent({-10.f + 10.f * i, 0.f, -25.f}));
        agents.back()->speed = speeds[i];
        agents.back()->acceleration = 100.f;
    }
    frames(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(agents[i]->SetDestination({-10.f + 10.f * i, 0.f, 25.f}));
    }
    frames(10);
    std::vector<glm::vec3> before;
    for (auto* a : agents) {
        before.push_back(pos(a));
    }
    for (int f = 0; f < 100; ++f) {
        std::vector<glm::vec3> last;
        for (auto* a : agents) {
            last.push_back(pos(a));
        }
        frames(1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_LE(glm::distance(pos(agents[i]), last[i]), speeds[i] * kDt * 1.01f) << i;
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(glm::distance(pos(agents[i]), before[i]) / 2.f, speeds[i], speeds[i] * 0.05f)
            << i;
    }
}

TEST_F(NavFixture, TurningFacesThePathWithoutShiveringWhileAnotherAgentPasses) {
    ground(40.f);
    engine::NavMeshAgent* walker = agent({-12.f, 0.f, 0.f}, "Walker");
    walker->angularSpeed = 180.f;
    walker->speed = 2.f;
    engine::NavMeshAgent* crosser = agent({12.f, 0.f, 0.2f}, "Crosser");
    crosser->speed = 2.f;
    crosser->updateRotation = false;
    const glm::quat crosserStart = crosser->transform().rotation();
    frames(1);
    ASSERT_TRUE(walker->SetDestination({12.f, 0.f, 0.f}));
    ASSERT_TRUE(crosser->SetDestination({-12.f, 0.f, 0.2f}));

    // Facing +z at first: a quarter turn to +x at 180 degrees a second. The
    // other agent comes the opposite way along nearly the same line.
    std::vector<float> yaws;
    for (int f = 0; f < 500 && flatDistance(pos(walker), {12.f, 0.f, 0.f}) > 0.5f; ++f) {
        const float before = yawOf(walker->transform());
        frames(1);
        const float after = yawOf(walker->transform());
        ASSERT_LE(std::abs(yawDifference(after, before)), 180.f * kDt + 0.01f) << "frame " << f;
        yaws.push_back(after);
    }
    ASSERT_GT(yaws.size(), 100u);
    EXPECT_NEAR(yaws[25], 90.f, 1.f); // turned within the first half second
    // From there on it looks along the road: no swings back and forth as the
    // other agent's avoidance pushes it aside.
    int reversals = 0;
    float previousStep = 0.f;
    for (std::size_t i = 26; i < yaws.size(); ++i) {
        EXPECT_NEAR(yaws[i], 90.f, 20.f) << "frame " << i;
        const float stepYaw = yawDifference(yaws[i], yaws[i - 1]);
        if (std::abs(stepYaw) > 0.01f) {
            reversals += previousStep != 0.f && (stepYaw > 0.f) != (previousStep > 0.f);
            previousStep = stepYaw;
        }
    }
    EXPECT_LE(reversals, 2);
    // Left to itself, the other agent's rotation is never touched.
    EXPECT_EQ(crosser->transform().rotation(), crosserStart);
    EXPECT_LT(pos(crosser).x, 0.f); // it did walk
}

TEST_F(NavFixture, ModifierVolumeKeepsAgentsOut) {
    ground();
    // Water: a trigger, which alone cuts nothing out of the mesh.
    engine::GameObject* pond = box("Pond", {0.f, -0.05f, 0.f}, {6.f, 0.1f, 6.f});
    pond->getComponent<engine::BoxCollider>()->isTrigger = true;
    pond->addComponent<engine::NavMeshModifier>();
    engine::NavMeshAgent* a = agent({0.f, 0.f, -8.f});
    frames(1);
    EXPECT_FALSE(nav.isOnMesh({0.f, 0.f, 0.f}));
    EXPECT_TRUE(nav.isOnMesh({0.f, 0.f, 5.f}));
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 8.f}));
    for (int i = 0; i < 500 && flatDistance(pos(a), {0.f, 0.f, 8.f}) > 0.2f; ++i) {
        frames(1);
        const glm::vec3 p = pos(a);
        ASSERT_FALSE(std::abs(p.x) < 3.f && std::abs(p.z) < 3.f) << "in the water at frame " << i;
    }
    EXPECT_LT(flatDistance(pos(a), {0.f, 0.f, 8.f}), 0.2f);
}

TEST_F(NavFixture, AgentsSteerAroundAnObstacleThatFollowsItsObject) {
    ground();
    engine::GameObject* player = scene.createObject("Player");
    player->transform().setPosition({0.f, 0.f, 0.f});
    player->addComponent<engine::NavMeshObstacle>()->radius = 0.5f;
    engine::NavMeshAgent* a = agent({0.f, 0.f, -8.f});
    a->speed = 2.f;
    frames(1);
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 8.f}));
    float closest = 100.f;
    for (int i = 0; i < 600 && flatDistance(pos(a), {0.f, 0.f, 8.f}) > 0.3f; ++i) {
        frames(1);
        closest = std::min(
            closest, flatDistance(pos(a), pos(player->getComponent<engine::NavMeshObstacle>())));
    }
    EXPECT_LT(flatDistance(pos(a), {0.f, 0.f, 8.f}), 0.3f);
    EXPECT_GT(closest, 0.8f); // radii 0.5 + 0.5, a little overlap allowed
    EXPECT_EQ(player->transform().position(), glm::vec3(0.f)); // never moved by the crowd

    // Moved by its own script, it blocks the way back where it now stands.
    player->transform().setPosition({0.f, 0.f, 4.f});
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, -8.f}));
    closest = 100.f;
    for (int i = 0; i < 600 && flatDistance(pos(a), {0.f, 0.f, -8.f}) > 0.3f; ++i) {
        frames(1);
        closest = std::min(closest, flatDistance(pos(a), player->transform().position()));
    }
    EXPECT_GT(closest, 0.8f);
}

TEST_F(NavFixture, AgentWaitingForTheMeshKeepsItsGoalAndSetsOut) {
    ground();
    engine::NavMeshAgent* a = agent({0.f, 0.f, -5.f});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({3.f, 0.f, 5.f})); // kept until the mesh is built
    frames(300);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(flatDistance(pos(a), {3.f, 0.f, 5.f}), 0.2f);
    EXPECT_LT(a->remainingDistance(), 0.2f);
}

TEST_F(NavFixture, StoppingDistanceAndWarp) {
    ground();
    engine::NavMeshAgent* a = agent({0.f, 0.f, -5.f});
    a->stoppingDistance = 2.f;
    a->baseOffset = 0.5f;
    frames(1);
    EXPECT_NEAR(pos(a).y, 0.5f, 0.05f); // stands baseOffset above the ground
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 5.f}));
    frames(300);
    EXPECT_NEAR(flatDistance(pos(a), {0.f, 0.f, 5.f}), 2.f, 0.3f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);

    // A goal it already stands within the stopping distance of: it stays.
    const glm::vec3 standing = pos(a);
    ASSERT_TRUE(a->SetDestination(standing + glm::vec3(0.f, 0.f, 1.5f)));
    frames(30);
    EXPECT_LT(glm::distance(pos(a), standing), 1e-3f);

    // Placed by a script, the agent goes on from there; a nudge up is
    // nothing (the height is the mesh's).
    a->transform().setPosition({-6.f, 0.5f, -6.f});
    frames(1);
    EXPECT_NEAR(pos(a).x, -6.f, 0.01f);
    a->transform().setPosition(pos(a) + glm::vec3(0.f, 0.3f, 0.f));
    frames(1);
    EXPECT_NEAR(pos(a).x, -6.f, 0.01f);
    EXPECT_NEAR(pos(a).y, 0.5f, 0.05f);

    EXPECT_TRUE(a->Warp({8.f, 3.f, 8.f}));
    EXPECT_NEAR(pos(a).x, 8.f, 0.01f);
    EXPECT_NEAR(pos(a).y, 0.5f, 0.05f); // dropped onto the mesh
    EXPECT_FALSE(a->Warp({100.f, 0.f, 100.f}));
    EXPECT_NEAR(pos(a).x, 8.f, 0.01f);
}

TEST_F(NavFixture, AgentsDestroyedOrSwitchedOffLeaveTheCrowd) {
    ground();
    engine::NavMeshAgent* a = agent({-2.f, 0.f, -8.f}, "A");
    engine::NavMeshAgent* b = agent({2.f, 0.f, -8.f}, "B");
    frames(1);
    ASSERT_TRUE(a->SetDestination({-2.f, 0.f, 8.f}));
    ASSERT_TRUE(b->SetDestination({2.f, 0.f, 8.f}));
    frames(20);
    EXPECT_EQ(nav.agentCount(), 2u);
    scene.destroy(&a->gameObject()); // mid-walk
    frames(1);
    EXPECT_EQ(nav.agentCount(), 1u);
    b->setEnabled(false);
    EXPECT_EQ(nav.agentCount(), 0u);
    const glm::vec3 parked = pos(b);
    frames(10);
    EXPECT_EQ(pos(b), parked);
    b->setEnabled(true); // joins again where it stands, its goal kept
    frames(400);
    EXPECT_EQ(nav.agentCount(), 1u);
    EXPECT_LT(flatDistance(pos(b), {2.f, 0.f, 8.f}), 0.2f);
    // A new agent takes a freed place in the crowd and walks on its own.
    engine::NavMeshAgent* c = agent({0.f, 0.f, 0.f}, "C");
    frames(1);
    ASSERT_TRUE(c->SetDestination({5.f, 0.f, 0.f}));
    frames(200);
    EXPECT_LT(flatDistance(pos(c), {5.f, 0.f, 0.f}), 0.2f);
    EXPECT_LT(flatDistance(pos(b), {2.f, 0.f, 8.f}), 0.2f);
}

TEST_F(NavFixture, ReloadDropsTheOldMeshAndBuildsTheNewScenes) {
    scene.registerScene(1, [](engine::Scene& s) {
        engine::GameObject* g = s.createObject("Ground");
        g->transform().setPosition({0.f, -1.f, 0.f});
        g->addComponent<engine::BoxCollider>()->size = {20.f, 2.f, 20.f};
        s.createObject("Agent")->addComponent<engine::NavMeshAgent>();
    });
    scene.registerScene(2, [](engine::Scene& s) {
        engine::GameObject* g = s.createObject("Ground");
        g->transform().setPosition({100.f, -1.f, 0.f});
        g->addComponent<engine::BoxCollider>()->size = {20.f, 2.f, 20.f};
        s.createObject("Agent")->transform().setPosition({100.f, 0.f, 0.f});
        s.find("Agent")->addComponent<engine::NavMeshAgent>();
    });
    rt.boot(1);
    frames(1);
    EXPECT_TRUE(nav.isOnMesh({0.f, 0.f, 0.f}));
    EXPECT_EQ(nav.agentCount(), 1u);
    scene.requestLoad(2);
    frames(1); // the load happens at the frame's end
    frames(1);
    EXPECT_FALSE(nav.isOnMesh({0.f, 0.f, 0.f}));
    EXPECT_TRUE(nav.isOnMesh({100.f, 0.f, 0.f}));
    EXPECT_EQ(nav.agentCount(), 1u);
    auto* a = scene.find("Agent")->getComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(a->SetDestination({105.f, 0.f, 5.f}));
    frames(200);
    EXPECT_LT(flatDistance(pos(a), {105.f, 0.f, 5.f}), 0.2f);
}

TEST_F(NavFixture, DeveloperLinesShowTheMeshAndThePaths) {
    ground();
    box("Wall", {0.f, 1.f, 0.f}, {8.f, 2.f, 1.f});
    engine::NavMeshAgent* a = agent({0.f, 0.f, -5.f});
    frames(1);
    ASSERT_TRUE(a->SetDestination({0.f, 0.f, 5.f}));
    frames(2);
    EXPECT_TRUE(engine::DebugDraw::lines().empty()); // off: nothing kept

    engine::DebugDraw::setEnabled(true);
    frames(1);
    const auto lines = engine::DebugDraw::lines();
    engine::DebugDraw::setEnabled(false);
    ASSERT_GT(lines.size(), 8u);
    // One line starts at the agent and runs to its first corner.
    bool path = false;
    for (const engine::DebugLine& l : lines) {
        path = path || (flatDistance(l.from, pos(a)) < 0.01f &&
                        flatDistance(l.to, a->steeringTarget()) < 0.01f);
    }
    EXPECT_TRUE(path);
}
