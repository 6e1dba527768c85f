#pragma once
// A headless game as the tests build it: a memory store, a fixed clock,
// recording services, input, pointers and physics, frames of 1/60 s. Every
// component type of the game registered.
#include "app/GameSession.h"
#include "engine/clock.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/analytics.h"
#include "engine/services/browser.h"
#include "engine/store/save_store.h"
#include "engine/ui/pointer_system.h"
#include "inventory/HotbarSlots.h"

namespace fuzz {

class GameRun {
public:
    explicit GameRun(engine::SaveStore& store) {
        rt.setStore(&store);
        rt.setClock(&clock);
        rt.services.analytics = &analytics;
        rt.services.browser = &browser;
        inputSystem.setSource(&input);
        rt.addSystem(&inputSystem);
        rt.addSystem(&pointers);
        rt.addSystem(&physics);
    }
    ~GameRun() {
        // As the tests end a game: the scene goes first, then what scripts keep.
        rt.scene.registerScene(-1, [](engine::Scene&) {});
        rt.scene.loadNow(-1);
        HotbarSlots::items.clear();
    }

    void play(int sceneIndex, int frames) {
        rt.boot(sceneIndex);
        for (int i = 0; i < frames; ++i) {
            rt.frame(1.f / 60.f);
        }
    }

    engine::ManualClock clock;
    engine::RecordingAnalytics analytics;
    engine::RecordingBrowser browser;
    engine::Runtime rt;
    engine::ScriptedInput input;
    engine::InputSystem inputSystem;
    engine::PointerSystem pointers;
    engine::PhysicsWorld physics;
};

} // namespace fuzz
