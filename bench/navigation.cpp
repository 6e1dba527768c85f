// The navigation layer beside Detour itself, in one run (the ratio takes
// medians when run with --benchmark_repetitions):
//   one crowd step of 50 agents walking back and forth across a field of
//   boxes through engine::NavigationWorld (parameters read, the crowd
//   stepped, every object placed and turned), beside dtCrowd::update alone
//   on the same mesh with the same agents;
//   the build of scene 1's navigation mesh from its colliders.
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_detail.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"

#include "ratio_reporter.h"
#include "shipped_game.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kAgents = 50;
constexpr float kDt = 0.02f;

// A 60 x 60 field with 40 boxes, and for each agent the two ends of its walk.
struct Field {
    engine::Runtime rt;
    engine::NavigationWorld nav;
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<glm::vec3> from, to;
    std::vector<bool> outward;

    Field() {
        rt.addSystem(&nav);
        engine::GameObject* g = rt.scene.createObject("Ground");
        g->transform().setPosition({0.f, -1.f, 0.f});
        g->addComponent<engine::BoxCollider>()->size = {60.f, 2.f, 60.f};
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> u(-26.f, 26.f);
        for (int i = 0; i < 40; ++i) {
            engine::GameObject* b = rt.scene.createObject("Box");
            b->transform().setPosition({u(rng), 1.f, u(rng)});
            b->addComponent<engine::BoxCollider>()->size = {2.f, 2.f, 2.f};
        }
        for (int i = 0; i < kAgents; ++i) {
            engine::GameObject* o = rt.scene.createObject("Agent");
            o->transform().setPosition({u(rng), 0.f, u(rng)});
            agents.push_back(o->addComponent<engine::NavMeshAgent>());
            to.push_back({u(rng), 0.f, u(rng)});
        }
        rt.frame(kDt); // builds the mesh; the agents join it
        for (int i = 0; i < kAgents; ++i) {
            from.push_back(agents[i]->transform().position());
            agents[i]->SetDestination(to[i]);
            to[i] = agents[i]->destination();
            outward.push_back(true);
        }
    }
};

Field& field() {
    static Field f;
    return f;
}

// Detour alone: a crowd of its own on the field's mesh, with the same agents
// (parameters, places and goals).
struct Direct {
    dtCrowd* crowd = dtAllocCrowd();
    const dtQueryFilter* filter = nullptr;
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    std::vector<int> ids;
    std::vector<bool> outward;

    Direct() {
        Field& f = field();
        dtNavMesh* mesh = engine::NavigationAccess::mesh(f.nav);
        dtCrowd* ours = engine::NavigationAccess::crowd(f.nav);
        crowd->init(256, 2.f, mesh);
        *crowd->getEditableFilter(0) = engine::NavigationAccess::filter(f.nav);
        filter = crowd->getFilter(0);
        query->init(mesh, 4096);
        for (int i = 0; i < kAgents; ++i) {
            dtCrowdAgentParams p = ours->getAgent(i)->params;
            ids.push_back(crowd->addAgent(&f.from[i].x, &p));
            target(i, f.to[i]);
            outward.push_back(true);
        }
    }
    ~Direct() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    void target(int i, const glm::vec3& p) {
        const float ext[3] = {1.f, 2.f, 1.f};
        dtPolyRef ref = 0;
        float pt[3];
        query->findNearestPoly(&p.x, ext, filter, &ref, pt);
        crowd->requestMoveTarget(ids[i], ref, pt);
    }
};

// Walkers that arrive turn back; both sides do the same.
void BM_Crowd50_Ours(benchmark::State& state) {
    Field& f = field();
    for (auto _ : state) {
        f.nav.updateAgents(kDt);
        for (int i = 0; i < kAgents; ++i) {
            const glm::vec3 goal = f.outward[i] ? f.to[i] : f.from[i];
            if (glm::distance(f.agents[i]->transform().position(), goal) < 0.5f) {
                f.outward[i] = !f.outward[i];
                f.agents[i]->SetDestination(f.outward[i] ? f.to[i] : f.from[i]);
            }
        }
    }
}

void BM_Crowd50_Detour(benchmark::State& state) {
    static Direct d;
    Field& f = field();
    for (auto _ : state) {
        d.crowd->update(kDt, nullptr);
        for (int i = 0; i < kAgents; ++i) {
            const glm::vec3 goal = d.outward[i] ? f.to[i] : f.from[i];
            if (glm::distance(engine::toGlm(d.crowd->getAgent(d.ids[i])->npos), goal) < 0.5f) {
                d.outward[i] = !d.outward[i];
                d.target(i, d.outward[i] ? f.to[i] : f.from[i]);
            }
        }
    }
}

void BM_BuildSceneOneMesh(benchmark::State& state) {
    static ShippedGame game;
    engine::NavigationWorld* nav = engine::NavigationWorld::current();
    if (!game.game || !nav) {
        state.SkipWithError("the shipped game did not start");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav->build());
    }
    state.counters["polygons"] = static_cast<double>(nav->polygonCount());
}

BENCHMARK(BM_Crowd50_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowd50_Detour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildSceneOneMesh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n== navigation figures ==\n");
    if (reporter.has("BM_Crowd50_Ours") && reporter.has("BM_Crowd50_Detour")) {
        const double ours = reporter.at("BM_Crowd50_Ours");
        const double detour = reporter.at("BM_Crowd50_Detour");
        std::printf("ratio crowd step of %d agents ours/detour: %5.2f  (%.1f us vs %.1f us; "
                    "target <= 1.2)\n",
                    kAgents, ours / detour, ours / 1000.0, detour / 1000.0);
    }
    if (reporter.has("BM_BuildSceneOneMesh")) {
        std::printf("scene 1 navigation mesh build: %.1f ms (the cold start to the first drawn "
                    "frame must stay <= 400 ms)\n",
                    reporter.at("BM_BuildSceneOneMesh") / 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
