// One frame of scene 1 as it is played with every ad and reward script at
// work (the banner timer, the interstitial countdown, the rewarded-video
// script, the daily bonus, the random gift and the postbox button), beside a
// frame of the same scene with those scripts switched off, in one run.
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/component.h"
#include "engine/scene/runtime.h"
#include "rewards/DailyLoginBonus.h"
#include "rewards/PostboxController.h"
#include "rewards/RandomGift.h"
#include "services/MyAppStart.h"
#include "services/ShowInterstitialScript.h"
#include "services/ShowRewardedVideoScript.h"
#include "shipped_game.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

template <class... T> std::vector<engine::Component*> scriptsOf(engine::Scene& scene) {
    std::vector<engine::Component*> found;
    (
        [&] {
            if (T* c = scene.findComponent<T>()) {
                found.push_back(c);
            }
        }(),
        ...);
    return found;
}

// Everything this benchmark measures.
std::vector<engine::Component*> measuredScripts(engine::Scene& scene) {
    return scriptsOf<MyAppStart, ShowRewardedVideoScript, ShowInterstitialScript, DailyLoginBonus,
                     RandomGift, PostboxController>(scene);
}
constexpr std::size_t kMeasured = 6;

// Past the tutorial: every script of the screens is awake. Two gifts taken,
// so the five-minute wait runs and each frame reads and counts down its end
// time, the dearest path of the daily bonus; a delivery waits, so the postbox
// button shows.
struct Session : ShippedGame {
    Session() : ShippedGame({{"TutorialID", 16}}) {
        if (!game) {
            return;
        }
        if (DailyLoginBonus* daily = DailyLoginBonus::instance.get()) {
            daily->button_getGift();
            daily->button_getGift();
        }
        if (SaveSystem* save = SaveSystem::instance.get()) {
            save->AddPostbox(0, 1);
        }
        game->frame(1.f / 60.f);
    }
};

// The measured scripts of a started session, or false with the reason given
// to the benchmark.
bool measurable(benchmark::State& state, Session& session,
                std::vector<engine::Component*>& scripts) {
    if (!session.game) {
        state.SkipWithError("the game did not start");
        return false;
    }
    scripts = measuredScripts(session.game->runtime().scene);
    if (scripts.size() != kMeasured) {
        state.SkipWithError("scene 1 lacks a measured script");
        return false;
    }
    return true;
}

void runFrames(benchmark::State& state, bool withScripts) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session;
    std::vector<engine::Component*> scripts;
    if (!measurable(state, session, scripts)) {
        return;
    }
    if (!withScripts) {
        for (engine::Component* c : scripts) {
            c->setEnabled(false);
        }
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
}

void BM_RewardScriptsFrame(benchmark::State& state) {
    runFrames(state, true);
}
// Their per-frame steps alone, called one after another on the live scene.
void BM_TheirStepsAlone(benchmark::State& state) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session;
    std::vector<engine::Component*> scripts;
    if (!measurable(state, session, scripts)) {
        return;
    }
    for (auto _ : state) {
        for (engine::Component* c : scripts) {
            c->update();
        }
        if (ShowInterstitialScript* ads = ShowInterstitialScript::instance.get()) {
            if (ads->sec < 10) {
                ads->sec = ShowInterstitialScript::kCycleSeconds;
            }
        }
    }
}
void BM_SceneFrameWithoutThem(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_RewardScriptsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_SceneFrameWithoutThem)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_TheirStepsAlone)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const RatioReporter& r) {
        const std::string withName = repeated("BM_RewardScriptsFrame");
        const std::string withoutName = repeated("BM_SceneFrameWithoutThem");
        const std::string aloneName = repeated("BM_TheirStepsAlone");
        if (!r.has(withName) || !r.has(withoutName) || !r.has(aloneName)) {
            return;
        }
        const double with = r.at(withName);
        const double without = r.at(withoutName);
        const double alone = r.at(aloneName);
        std::printf("\n== ad and reward scripts in a frame of scene 1 ==\n");
        std::printf("frame without them:  %8.2f us\n", without / 1e3);
        std::printf("frame with them:     %8.2f us  = %.3fx\n", with / 1e3, with / without);
        std::printf("difference:          %8.2f us  (within the frames' noise when small)\n",
                    (with - without) / 1e3);
        std::printf("their steps alone:   %8.3f us  = %.4fx the frame without them (%zu scripts)\n",
                    alone / 1e3, alone / without, kMeasured);
    });
}
