// Scene 1 at 1, 10 and 100 times its world (scripts/scale_scene.py makes the
// copies): a headless frame, a reload of the scene and the resident memory of
// the running game, each beside its goal, in one run. The ratios to watch
// besides the goals are the growth from 10x to 100x: a cost linear in the
// objects grows by the objects' ratio, no more.
#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "scaled_game.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFactors[] = {1, 10, 100};
constexpr double kFrameGoalNs = 1e9 / 2000.0; // 2,000 frames per second
constexpr double kReloadGoalNs = 50e6;
constexpr double kMemoryGoalMb = 200.0;

std::map<int, double> g_objects;
std::map<int, double> g_memoryMb;
std::map<int, double> g_peakMb;

// Runs `body` on the started game of this benchmark's factor, with the
// game's log kept quiet; nothing when the game could not be started.
template <class Body> void onScaledGame(benchmark::State& state, Body body) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    const std::unique_ptr<scaled::Game> started =
        scaled::start(state, static_cast<int>(state.range(0)));
    if (started) {
        body(*started);
    }
}

void BM_Frame(benchmark::State& state) {
    onScaledGame(state, [&state](scaled::Game& session) {
        const int factor = static_cast<int>(state.range(0));
        for (auto _ : state) {
            session.frame();
        }
        const engine::Scene& scene = session.game->runtime().scene;
        g_objects[factor] = static_cast<double>(scene.objectCount());
        g_memoryMb[factor] = scaled::statusMb("VmRSS");
        // The factors run in rising order, so the peak is that of the largest.
        g_peakMb[factor] = scaled::statusMb("VmHWM");
        state.counters["objects"] = g_objects[factor];
        state.counters["rss_mb"] = g_memoryMb[factor];
        state.counters["peak_mb"] = g_peakMb[factor];
    });
}

void BM_Reload(benchmark::State& state) {
    onScaledGame(state, [&state](scaled::Game& session) {
        engine::Scene& scene = session.game->runtime().scene;
        const int index = scene.currentSceneIndex();
        for (auto _ : state) {
            // The load runs at the end of the frame that asks for it; the next
            // frame starts the new scene's scripts.
            scene.requestLoad(index);
            session.frame();
            session.frame();
        }
    });
}

// The scene's own part of a reload: the old objects torn down, the new ones
// built, woken and started; no frame, so no navigation mesh is baked.
void BM_SceneReload(benchmark::State& state) {
    onScaledGame(state, [&state](scaled::Game& session) {
        engine::Scene& scene = session.game->runtime().scene;
        const int index = scene.currentSceneIndex();
        for (auto _ : state) {
            scene.loadNow(index);
            scene.runStarts();
        }
    });
}

// The old scene's end alone: its scripts' last calls and the freeing; the
// build that follows is not timed.
void BM_SceneTeardown(benchmark::State& state) {
    onScaledGame(state, [&state](scaled::Game& session) {
        engine::Scene& scene = session.game->runtime().scene;
        const int index = scene.currentSceneIndex();
        constexpr int kNothing = -1000;
        scene.registerScene(kNothing, [](engine::Scene&) {});
        for (auto _ : state) {
            scene.loadNow(kNothing);
            state.PauseTiming();
            scene.loadNow(index);
            scene.runStarts();
            state.ResumeTiming();
        }
    });
}

BENCHMARK(BM_Frame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reload)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneReload)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneTeardown)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int code = runBenchmarks(argc, argv, [](const RatioReporter& r) {
        std::printf("\n== scene 1 at 1x, 10x, 100x: goals at 100x ==\n");
        std::printf("%6s %8s %12s %10s %12s %12s %12s %10s %10s\n", "factor", "objects", "frame us",
                    "fps", "reload ms", "scene ms", "teardown ms", "rss MB", "peak MB");
        for (int f : kFactors) {
            const std::string frame = "BM_Frame/" + std::to_string(f);
            const std::string reload = "BM_Reload/" + std::to_string(f);
            const double fns = r.has(frame) ? r.at(frame) : 0.0;
            const double rns = r.has(reload) ? r.at(reload) : 0.0;
            const std::string sceneOnly = "BM_SceneReload/" + std::to_string(f);
            const double sns = r.has(sceneOnly) ? r.at(sceneOnly) : 0.0;
            const std::string teardown = "BM_SceneTeardown/" + std::to_string(f);
            const double tns = r.has(teardown) ? r.at(teardown) : 0.0;
            std::printf("%6dx %8.0f %12.1f %10.0f %12.2f %12.2f %12.2f %10.1f %10.1f\n", f,
                        g_objects[f], fns / 1e3, fns > 0 ? 1e9 / fns : 0.0, rns / 1e6, sns / 1e6,
                        tns / 1e6, g_memoryMb[f], g_peakMb[f]);
        }
        const std::string frame100 = "BM_Frame/100";
        const std::string reload100 = "BM_Reload/100";
        if (r.has(frame100)) {
            std::printf("frame at 100x / goal 0.5 ms:   %.3fx (%s)\n",
                        r.at(frame100) / kFrameGoalNs,
                        r.at(frame100) <= kFrameGoalNs ? "holds" : "FAILS");
        }
        if (r.has(reload100)) {
            std::printf("reload at 100x / goal 50 ms:   %.3fx (%s)\n",
                        r.at(reload100) / kReloadGoalNs,
                        r.at(reload100) <= kReloadGoalNs ? "holds" : "FAILS");
        }
        if (r.has("BM_SceneReload/100")) {
            std::printf("scene part of it / goal 50 ms: %.3fx (%s)\n",
                        r.at("BM_SceneReload/100") / kReloadGoalNs,
                        r.at("BM_SceneReload/100") <= kReloadGoalNs ? "holds" : "FAILS");
        }
        if (g_memoryMb.count(100)) {
            std::printf("memory at 100x / goal 200 MB:  %.3fx (%s), peak %.3fx (%s)\n",
                        g_memoryMb[100] / kMemoryGoalMb,
                        g_memoryMb[100] <= kMemoryGoalMb ? "holds" : "FAILS",
                        g_peakMb[100] / kMemoryGoalMb,
                        g_peakMb[100] <= kMemoryGoalMb ? "holds" : "FAILS");
        }
        const double objects = g_objects[100] / std::max(g_objects[10], 1.0);
        if (r.has("BM_Frame/10") && r.has(frame100)) {
            std::printf("growth 10x -> 100x: objects %.2fx, frame %.2fx", objects,
                        r.at(frame100) / r.at("BM_Frame/10"));
            if (r.has("BM_Reload/10") && r.has(reload100)) {
                std::printf(", reload %.2fx", r.at(reload100) / r.at("BM_Reload/10"));
            }
            if (r.has("BM_SceneReload/10") && r.has("BM_SceneReload/100")) {
                std::printf(", scene reload %.2fx",
                            r.at("BM_SceneReload/100") / r.at("BM_SceneReload/10"));
            }
            std::printf("\n");
        }
    });
    scaled::removeScaledRoot();
    return code;
}
