// A frame of scene 1 as it is played with 30 enemies alive (walking their
// road, the spiders guarding), beside a frame of the same scene with no
// enemy at all, in one run.
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "services/ShowInterstitialScript.h"
#include "shipped_game.h"
#include "world/EnemyController.h"
#include "world/MobController.h"
#include "world/MobPoint.h"

#include <cstdio>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace {

constexpr int kEnemies = 30;

// The tag alone is not enough: tagged objects without a controller are left out. The result is a
// separate list, so callers may destroy the enemies while going through it.
std::vector<EnemyController*> enemiesOf(engine::Scene& scene) {
    std::vector<EnemyController*> found;
    for (engine::GameObject* o : scene.findAllWithTag("Enemy")) {
        if (EnemyController* e = o->getComponent<EnemyController>()) {
            found.push_back(e);
        }
    }
    return found;
}

// Past the tutorial, the points' first enemies in the world; then either
// more copies of the points' enemies beside them, up to 30, or none at all.
struct Session : ShippedGame {
    explicit Session(bool withEnemies) : ShippedGame({{"TutorialID", 16}}) {
        if (!game) {
            return;
        }
        engine::Scene& s = scene();
        // 90 frames of 1/60 s make 1.5 s of game time.
        for (int i = 0; i < 90; ++i) { // the points' first check, and their enemies' start
            game->frame(1.f / 60.f);
        }
        std::vector<MobPoint*> points;
        // If the parent object is missing, o is null and the inner loop ends at once, leaving
        // points empty.
        for (engine::GameObject* o : {s.find("EnemyPoints")}) {
            for (int i = 0; o && i < o->childCount(); ++i) {
                if (MobPoint* p = o->child(i)->getComponent<MobPoint>()) {
                    points.push_back(p);
                }
            }
        }
        if (!withEnemies) {
            // Switched off before the enemies go, so that it cannot bring new ones in during the
            // baseline.
            if (MobController* c = s.findComponent<MobController>()) {
                c->setEnabled(false);
            }
            for (EnemyController* e : enemiesOf(s)) {
                s.destroy(&e->gameObject());
            }
        } else {
            // The living are counted anew each round, so enemies already in the world, or added by
            // the points meanwhile, count towards the 30. Without points or a prefab the loop
            // gives up, and runFrames() reports the shortfall.
            for (int n = 0; !points.empty() && enemiesOf(s).size() < kEnemies; ++n) {
                MobPoint* p = points[static_cast<std::size_t>(n) % points.size()];
                if (!p->prefab_enemy) {
                    break;
                }
                // Spreads the copies over a 5 by 5 grid around the point, 1 above it. For n = 7
                // the offset is 0 in x and -1 in z; from n = 25 the offsets repeat.
                const glm::vec3 at =
                    p->transform().position() + glm::vec3(static_cast<float>(n % 5) - 2.f, 1.f,
                                                          static_cast<float>(n / 5 % 5) - 2.f);
                s.instantiate(*p->prefab_enemy, at, p->prefab_enemy->transform().rotation());
                // Gives each copy a frame in the scene before the next count.
                game->frame(1.f / 60.f);
            }
        }
        // Both variants settle for another half second, and the count is taken only after that.
        for (int i = 0; i < 30; ++i) {
            game->frame(1.f / 60.f);
        }
        count = enemiesOf(s).size();
    }
    std::size_t count = 0;
};

void runFrames(benchmark::State& state, bool withEnemies) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session(withEnemies);
    if (!session.game) {
        state.SkipWithError("the game did not start");
        return;
    }
    // With enemies, 30 or more will do; the baseline must have exactly none, or the difference
    // would not be the enemies' cost.
    if (withEnemies ? session.count < kEnemies : session.count != 0) {
        state.SkipWithError("the scene does not hold the enemies measured");
        return;
    }
    for (auto _ : state) {
        session.game->frame(1.f / 60.f);
        // Keep the interstitial away: it would stop the game's time.
        if (ShowInterstitialScript* ads = ShowInterstitialScript::instance.get()) {
            if (ads->sec < 10) {
                ads->sec = ShowInterstitialScript::kCycleSeconds;
            }
        }
    }
    // Counted after the loop, so the report shows whether the number held through the measurement.
    state.counters["enemies"] = static_cast<double>(enemiesOf(session.scene()).size());
}

void BM_FrameWith30Enemies(benchmark::State& state) {
    runFrames(state, true);
}
void BM_FrameWithoutEnemies(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_FrameWith30Enemies)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWithoutEnemies)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const RatioReporter& r) {
        const std::string withName = repeated("BM_FrameWith30Enemies");
        const std::string withoutName = repeated("BM_FrameWithoutEnemies");
        if (!r.has(withName) || !r.has(withoutName)) {
            return;
        }
        const double with = r.at(withName);
        const double without = r.at(withoutName);
        std::printf("\n== 30 enemies in a frame of scene 1 ==\n");
        std::printf("frame without enemies: %8.2f us\n", without / 1e3);
        std::printf("frame with 30 enemies: %8.2f us  = %.3fx\n", with / 1e3, with / without);
        // The extra time shared among 30: 1300 us against 1000 us would be 10 us each. The
        // baseline must be subtracted first, or the scene's own cost would be counted as the
        // enemies'.
        std::printf("per enemy:             %8.3f us\n", (with - without) / 1e3 / kEnemies);
    });
}
