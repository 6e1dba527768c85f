// One frame of scene 1 with the crafting screen open and a crafting run
// counting down, beside a frame of the same scene with the screen closed and
// the crafting panel switched off, in one run; and the panel's own work
// alone: its per-frame step, and filling the detail panel as a choice does.
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "services/ShowInterstitialScript.h"
#include "shipped_game.h"

#include <cstdio>
#include <string>

namespace {

struct Session : ShippedGame {
    CraftSystem* craft = nullptr;
    engine::GameObject* window = nullptr;

    explicit Session(bool running) : ShippedGame({{"TutorialID", 16}}) {
        if (!game) {
            return;
        }
        craft = CraftSystem::craftSystem.get();
        // Hidden until opened, so found through its canvas.
        if (engine::GameObject* canvas = scene().find("CraftingCanvas")) {
            window = canvas->findChild("CraftingWindow");
        }
        if (!craft || !window || !Inventory::instance || !SaveSystem::instance) {
            craft = nullptr;
            return;
        }
        if (!running) {
            craft->setEnabled(false);
            return;
        }
        // The recipe chosen at start, its ingredients in the hands.
        CraftingSlot* recipe = craft->Chosen();
        for (const RequiredItem& need : recipe->itemsNeeded) {
            const auto& prefab =
                SaveSystem::instance->prefabItems[static_cast<std::size_t>(need.itemID)];
            engine::GameObject* copy = scene().instantiate(*prefab);
            copy->getComponent<Item>()->amountInStack = need.amountNeeded;
            Inventory::instance->AddItem(copy->getComponent<Item>(), nullptr);
        }
        window->setActive(true);
        craft->CraftPanelActivated(true);
        craft->Craft();
        game->frame(1.f / 60.f);
    }
    // The run never ends and no interstitial stops the game's time.
    void keepGoing() {
        if (craft->craftActive && craft->sec < 10.f) {
            craft->sec = CraftSystem::kCraftSeconds;
        }
        if (ShowInterstitialScript* ads = ShowInterstitialScript::instance.get()) {
            if (ads->sec < 10) {
                ads->sec = ShowInterstitialScript::kCycleSeconds;
            }
        }
    }
};

void runFrames(benchmark::State& state, bool running) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session(running);
    if (!session.craft) {
        state.SkipWithError("scene 1 has no crafting screen");
        return;
    }
    if (running && !session.craft->craftActive) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (auto _ : state) {
        session.game->frame(1.f / 60.f);
        session.keepGoing();
    }
}

void BM_FrameCraftingOpenAndRunning(benchmark::State& state) {
    runFrames(state, true);
}
void BM_FrameWithoutCrafting(benchmark::State& state) {
    runFrames(state, false);
}
// The panel's per-frame step during a run, alone.
void BM_RunStepAlone(benchmark::State& state) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session(true);
    if (!session.craft || !session.craft->craftActive) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (auto _ : state) {
        session.craft->update();
        session.keepGoing();
    }
}
// Filling the detail panel: product, five cells with their held counts.
void BM_PanelFillAlone(benchmark::State& state) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Session session(true);
    if (!session.craft) {
        state.SkipWithError("scene 1 has no crafting screen");
        return;
    }
    for (auto _ : state) {
        session.craft->CraftPanelActivated(true);
    }
}
BENCHMARK(BM_FrameCraftingOpenAndRunning)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWithoutCrafting)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_RunStepAlone)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_PanelFillAlone)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const RatioReporter& r) {
        const std::string with = repeated("BM_FrameCraftingOpenAndRunning");
        const std::string without = repeated("BM_FrameWithoutCrafting");
        const std::string step = repeated("BM_RunStepAlone");
        const std::string fill = repeated("BM_PanelFillAlone");
        if (!r.has(with) || !r.has(without) || !r.has(step) || !r.has(fill)) {
            return;
        }
        const double bare = r.at(without);
        std::printf("\n== crafting in a frame of scene 1 ==\n");
        std::printf("frame, crafting closed and off: %8.2f us\n", bare / 1e3);
        std::printf("frame, screen open, run going:  %8.2f us  = %.3fx\n", r.at(with) / 1e3,
                    r.at(with) / bare);
        std::printf("the run's step alone:           %8.3f us  = %.4fx the bare frame\n",
                    r.at(step) / 1e3, r.at(step) / bare);
        std::printf("filling the panel alone:        %8.3f us  = %.4fx the bare frame\n",
                    r.at(fill) / 1e3, r.at(fill) / bare);
    });
}
