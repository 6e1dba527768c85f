// One frame of the player's whole body (movement with the capsule, the look
// field's turn and tilt, the water probe, sitting, the camera's animation)
// beside a bare ray cast of the same world, in one run.
#include "engine/animation/animator.h"
#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "movement/Joystick.h"
#include "movement/PelloCameraAnimation.h"
#include "movement/PelloCameraRotation.h"
#include "movement/PelloMovement.h"
#include "movement/PelloSit.h"
#include "movement/PlayerWaterMove.h"
#include "movement/RunField.h"
#include "ratio_reporter.h"

#include <cstdio>

namespace {

// All three benchmarks work on this one scene, so their figures can be compared. The scene owns
// the objects; body and camera only point into it.
struct World {
    engine::SaveStore store;
    engine::Runtime rt;
    engine::PhysicsWorld physics;
    Pello::PelloMovement* body = nullptr;
    Pello::PelloCameraRotation* camera = nullptr;

    World() {
        rt.setStore(&store);
        rt.addSystem(&physics);
        engine::Scene& s = rt.scene;
        engine::Scene::Batch batch(s);
        // Ground, and 200 stones around, so the queries have company.
        engine::GameObject* floor = s.createObject("Floor");
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0, where the stones and
        // the player stand.
        floor->transform().localPosition = {0.f, -0.5f, 0.f};
        floor->addComponent<engine::BoxCollider>()->size = {400.f, 1.f, 400.f};
        for (int i = 0; i < 200; ++i) {
            engine::GameObject* o = s.createObject("Stone");
            // Rows of 20, 8 apart: stone 45 has column 5 and row 2, so it stands at x = -40, z =
            // 36.
            o->transform().localPosition = {static_cast<float>(i % 20) * 8.f - 80.f, 1.f,
                                            static_cast<float>(i / 20) * 8.f + 20.f};
            o->addComponent<engine::BoxCollider>()->size = {2.f, 2.f, 2.f};
        }
        engine::GameObject* player = s.createObject("Player");
        player->setLayer(engine::GameObject::kIgnoreRaycastLayer);
        player->transform().localPosition = {0.f, 0.55f, 0.f};
        player->addComponent<engine::CharacterController>()->height = 1.f;
        body = player->addComponent<Pello::PelloMovement>();
        body->player = player;
        player->addComponent<Pello::PelloSit>();
        engine::GameObject* pivot = s.createObject("Pivot", player);
        camera = pivot->addComponent<Pello::PelloCameraRotation>();
        // The two components refer to each other, so both must exist before either link can be
        // set.
        camera->controller = body;
        body->cameraVert = pivot;
        engine::GameObject* cam = s.createObject("Camera", pivot);
        auto* animator = cam->addComponent<engine::Animator>();
        engine::AnimationState move;
        move.name = "Move";
        move.loop = true;
        move.blendParameter = "Move";
        // Two ends of one blend: no bob at parameter 0, the full 0.05 bob at 1.
        move.motions = {{0.f, {}}, {1.f, {}}};
        move.motions[1].motion.bobAmplitude = {0.f, 0.05f, 0.f};
        move.motions[1].motion.bobFrequency = 2.f;
        animator->controller.defaultState = "Move";
        animator->controller.floatParameters = {{"Move", 0.f}};
        // The list takes a copy of move, so its motions must be filled in before this line.
        animator->controller.states = {move};
        cam->addComponent<Pello::PelloCameraAnimation>()->controller = body;
        auto* probe = player->addComponent<PlayerWaterMove>();
        probe->jj = body;
    }
};

// Built on the first call and then kept. The player therefore starts each benchmark where the one
// before left it, and the building is outside the timed loops.
World& world() {
    static World w;
    return w;
}

void BM_BodyFrame(benchmark::State& state) {
    World& w = world();
    // Running in a circle with the look field turning the body each step.
    Pello::RunField::inRunField = true;
    for (auto _ : state) {
        // The turn and tilt are given before the step, so each measured frame has fresh look input
        // to work with.
        w.body->RotatePlayer({2.f, 0.f});
        w.camera->MoveCamera({0.f, 0.5f});
        w.rt.frame(0.02f);
    }
    // The flag is static and would stay set for whatever runs next in this process.
    Pello::RunField::inRunField = false;
}
BENCHMARK(BM_BodyFrame)->Unit(benchmark::kMicrosecond);

void BM_ControllerMove(benchmark::State& state) {
    World& w = world();
    engine::CharacterController* cc = w.body->GetCharacterController();
    float t = 0.f;
    for (auto _ : state) {
        // The direction turns by 0.02 radians a call while the step stays 0.1 long, so an
        // unhindered path is a circle of radius 5, closed after about 314 calls. The -0.05 keeps
        // pressing the capsule onto the ground.
        t += 0.02f;
        benchmark::DoNotOptimize(cc->move({std::cos(t) * 0.1f, -0.05f, std::sin(t) * 0.1f}));
    }
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

void BM_RayCast(benchmark::State& state) {
    World& w = world();
    engine::RaycastHit hit;
    float t = 0.f;
    for (auto _ : state) {
        t += 0.01f;
        // The ray drops 0.1 for each unit across, so from height 1 it meets the floor about 10
        // units out, within its range of 60 and short of the nearest stones, which begin at z =
        // 19.
        benchmark::DoNotOptimize(
            w.physics.raycast({0.f, 1.f, 0.f}, {std::sin(t), -0.1f, std::cos(t)}, 60.f, hit));
    }
}
BENCHMARK(BM_RayCast)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    engine::MemoryLogSink quiet;
    // In place before the first benchmark builds the world, so engine messages from the setup stay
    // out of the printed table.
    engine::ScopedLogSink guard(quiet);
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    // A benchmark filter can leave some of the three out, and the ratios need them all.
    if (r.has("BM_BodyFrame") && r.has("BM_RayCast") && r.has("BM_ControllerMove")) {
        const double ray = r.at("BM_RayCast");
        std::printf("\n== player body figures ==\n");
        // The reporter's values are nanoseconds: 2500 prints as 2.50 us. Ratios need no
        // conversion.
        std::printf("ray cast (baseline):          %8.2f us\n", ray / 1e3);
        std::printf("controller move (3 slides):   %8.2f us  = %.1fx the ray cast\n",
                    r.at("BM_ControllerMove") / 1e3, r.at("BM_ControllerMove") / ray);
        std::printf("whole body frame:             %8.2f us  = %.1fx the ray cast\n",
                    r.at("BM_BodyFrame") / 1e3, r.at("BM_BodyFrame") / ray);
    }
    benchmark::Shutdown();
    return 0;
}
