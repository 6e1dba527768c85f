#pragma once
// A headless game: runtime, memory store, recording services and log,
// scripted input routed to the interface, and frames stepped with a fixed
// frame time.
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/analytics.h"
#include "engine/services/browser.h"
#include "engine/store/save_store.h"
#include "engine/ui/pointer_system.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class GameFixture : public ::testing::Test {
protected:
    GameFixture() : logGuard(log) {
        rt.setStore(&store);
        rt.setClock(&clock);
        rt.services.analytics = &analytics;
        rt.services.browser = &browser;
        inputSystem.setSource(&scripted);
        rt.addSystem(&inputSystem);
        rt.addSystem(&pointers);
    }

    void step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) {
            rt.frame(dt);
        }
    }

    // The shipped boot scene (0) and scene 1, from the game's data.
    ::testing::AssertionResult registerShippedScenes() {
        std::string error;
        auto boot = engine::SceneDocument::load(FORMICARY_DATA_DIR "/scenes/boot.json", error);
        auto scene1 = engine::SceneDocument::load(FORMICARY_DATA_DIR "/scenes/scene1.json", error);
        if (!boot || !scene1) {
            return ::testing::AssertionFailure() << error;
        }
        scene.registerScene(0, engine::sceneBuilder(boot));
        scene.registerScene(1, engine::sceneBuilder(scene1));
        return ::testing::AssertionSuccess();
    }

    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    engine::SaveStore store;
    engine::ManualClock clock;
    engine::RecordingAnalytics analytics;
    engine::RecordingBrowser browser;
    engine::Runtime rt;
    engine::Scene& scene = rt.scene;
    engine::ScriptedInput scripted; // events for the next frames: scripted.next(...)
    engine::InputSystem inputSystem;
    engine::PointerSystem pointers;
};
