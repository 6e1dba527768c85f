// The navigation layer beside Detour itself, in one run (the ratio takes
// medians when run with --benchmark_repetitions):
//   one crowd step of 50 agents walking back and forth across a field of
//   boxes through engine::NavigationWorld (parameters read, the crowd
//   stepped, every object placed and turned), beside dtCrowd::update alone
//   on the same mesh with the same agents;
//   the navigation mesh of scene 1 at 1 and 100 times its world
//   (scripts/scale_scene.py makes the copy): baked from nothing in tiles,
//   rebuilt from kept tiles (a reload whose colliders did not change), and
//   as the baseline baked whole, one tile per quarter around the origin,
//   which is what a mesh without tiles costs.
#include "engine/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_detail.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"

#include "ratio_reporter.h"
#include "scaled_game.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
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

// The quarter tiles' size in cells: each reaches from the origin past the
// farthest corner of the tiled mesh, so that four tiles hold the scene.
int wholeTileSize(engine::NavigationWorld& nav) {
    const dtNavMesh* mesh = engine::NavigationAccess::mesh(nav);
    float reach = 1.f;
    for (int t = 0; mesh && t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (tile && tile->header) {
            for (int i : {0, 2}) {
                reach = std::max(
                    {reach, std::abs(tile->header->bmin[i]), std::abs(tile->header->bmax[i])});
            }
        }
    }
    return static_cast<int>(std::ceil(reach / nav.settings.cellSize)) + 1;
}

enum class Bake { Tiled, Cached, Whole };

void navigationBuild(benchmark::State& state, Bake kind) {
    const int factor = static_cast<int>(state.range(0));
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    const std::unique_ptr<scaled::Game> game = scaled::start(state, factor);
    if (!game) {
        return;
    }
    engine::NavigationWorld* nav = engine::NavigationWorld::current();
    if (!nav || !nav->hasMesh()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const engine::NavMeshSettings tiled = nav->settings;
    if (kind == Bake::Whole) {
        nav->settings.tileSize = wholeTileSize(*nav);
    }
    for (auto _ : state) {
        if (kind != Bake::Cached) {
            engine::NavigationWorld::dropTileCache();
        }
        benchmark::DoNotOptimize(nav->build());
    }
    state.counters["polygons"] = static_cast<double>(nav->polygonCount());
    state.counters["tiles"] = nav->lastBuildTilesBaked() + nav->lastBuildTilesReused();
    state.counters["baked"] = nav->lastBuildTilesBaked();
    state.counters["rss_mb"] = scaled::statusMb("VmRSS");
    // The cases run in the order registered, the whole bake last, so the
    // peak so far is that of the tiled bakes and the game.
    state.counters["peak_mb"] = scaled::statusMb("VmHWM");
    nav->settings = tiled;
    engine::NavigationWorld::dropTileCache();
}

void BM_NavTiledBake(benchmark::State& state) {
    navigationBuild(state, Bake::Tiled);
}
void BM_NavCachedRebuild(benchmark::State& state) {
    navigationBuild(state, Bake::Cached);
}
void BM_NavWholeBake(benchmark::State& state) {
    navigationBuild(state, Bake::Whole);
}

BENCHMARK(BM_Crowd50_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowd50_Detour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavTiledBake)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavCachedRebuild)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
// A whole bake at 100x takes seconds and a gigabyte: once is enough.
BENCHMARK(BM_NavWholeBake)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavWholeBake)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    for (const int f : {1, 100}) {
        const std::string n = "/" + std::to_string(f);
        const std::string whole = reporter.has("BM_NavWholeBake" + n)
                                      ? "BM_NavWholeBake" + n
                                      : "BM_NavWholeBake" + n + "/iterations:1";
        if (!reporter.has(whole)) {
            continue;
        }
        const double base = reporter.at(whole);
        for (const char* name : {"BM_NavTiledBake", "BM_NavCachedRebuild"}) {
            if (reporter.has(name + n)) {
                std::printf("%3dx %-20s %9.2f ms, whole bake %9.2f ms, ratio %7.4f\n", f, name,
                            reporter.at(name + n) / 1e6, base / 1e6, reporter.at(name + n) / base);
            }
        }
    }
    if (reporter.has("BM_NavCachedRebuild/100")) {
        const double ms = reporter.at("BM_NavCachedRebuild/100") / 1e6;
        std::printf("100x rebuild from kept tiles: %.2f ms (target <= 8: %s)\n", ms,
                    ms <= 8.0 ? "holds" : "FAILS");
    }
    if (reporter.has("BM_NavTiledBake/1")) {
        std::printf("scene 1 navigation mesh bake: %.1f ms (the cold start to the first drawn "
                    "frame must stay <= 400 ms)\n",
                    reporter.at("BM_NavTiledBake/1") / 1e6);
    }
    scaled::removeScaledRoot();
    benchmark::Shutdown();
    return 0;
}
