// The physics layer's hot paths beside Bullet itself, in one run (the ratios
// take medians when run with --benchmark_repetitions):
//   a first-hit ray cast through engine::PhysicsWorld against the same ray
//   made directly on a Bullet world holding the same 1,000 static boxes;
//   one physics step of that field, ours and Bullet's alone;
//   one physics step of 10,000 boxes of which 1 % are kinematic bodies moved
//   before each step: ours (the movers' transforms set by script) against a
//   bare Bullet world doing the same with setWorldTransform;
//   all 9,900 still colliders of that field leaving and coming back with a
//   step after, as at a load, ours against Bullet removing and adding them;
//   one character-controller move (collide-and-slide, up to 3 sweeps across),
//   in the open, sliding along a wall and pressed into a corner.
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"

#include "ratio_reporter.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The counts are shared by generator, worlds and printout. kColliders fits the 10 x 10 x 10 grid
// exactly; indices from 1000 up would open an eleventh layer in z, outside the span the ray
// origins are drawn from.
constexpr int kColliders = 1000;
constexpr int kRays = 512;
constexpr float kRayLength = 20.f;
constexpr float kDt = 0.02f;

// A box by its centre and its full edge lengths. Bullet's box shape takes half extents, so the
// direct worlds multiply size by 0.5, while BoxCollider gets it as it is.
struct Placed {
    glm::vec3 position;
    glm::vec3 size;
};

// The direction has unit length, so multiplying it by kRayLength gives the ray's end point for
// Bullet.
struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

// 1,000 boxes of assorted sizes on a jittered 10 x 10 x 10 grid, and rays
// from inside the field in every direction. Seeded: both sides see the same.
struct Field {
    std::vector<Placed> boxes;
    std::vector<Ray> rays;

    Field() {
        // The fixed seed makes each run of the program draw the same sequence, and the order of
        // the draws is part of the data: adding or moving a draw changes all the boxes and rays
        // after it.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> jitter(-1.f, 1.f);
        std::uniform_real_distribution<float> size(0.5f, 2.f);
        for (int i = 0; i < kColliders; ++i) {
            // The index is split into decimal digits: i = 345 gives cell (5, 4, 3), centred near
            // (20, 16, 12). With a spacing of 4 and a jitter below 1 either way, neighbouring
            // centres stay about 2 apart on their axis, and half sizes are at most 1, so the boxes
            // do not sink into each other.
            const glm::vec3 cell(static_cast<float>(i % 10), static_cast<float>(i / 10 % 10),
                                 static_cast<float>(i / 100));
            boxes.push_back({cell * 4.f + glm::vec3(jitter(rng), jitter(rng), jitter(rng)),
                             {size(rng), size(rng), size(rng)}});
        }
        // The cell centres run from 0 to 9 * 4 = 36 on each axis, so the origins fall within the
        // grid. An origin may lie inside a box; nothing here rules that out.
        std::uniform_real_distribution<float> inside(0.f, 36.f);
        for (int i = 0; i < kRays; ++i) {
            glm::vec3 d(jitter(rng), jitter(rng), jitter(rng));
            // A vector near zero cannot be normalized meaningfully, and one of zero length would
            // give NaN, so short draws are replaced by the x axis.
            if (glm::length(d) < 0.1f) {
                d = {1.f, 0.f, 0.f};
            }
            rays.push_back({{inside(rng), inside(rng), inside(rng)}, glm::normalize(d)});
        }
    }
};

// Built on the first call and then shared as const, so that both worlds and both ray loops read
// the very same boxes and rays.
const Field& field() {
    static const Field f;
    return f;
}

// Ours: the boxes as BoxCollider components in a scene.
struct Ours {
    engine::Runtime rt;
    engine::PhysicsWorld world;

    Ours() {
        for (const Placed& p : field().boxes) {
            engine::GameObject* o = rt.scene.createObject("Box");
            o->transform().localPosition = p.position;
            o->addComponent<engine::BoxCollider>()->size = p.size;
        }
        // Steps the world 20 times, 0.4 simulated seconds, before anything is timed, so that the
        // work of the first steps after filling it stays out of the figures. Direct takes the same
        // number of steps.
        for (int i = 0; i < 20; ++i) {
            world.step(kDt);
        }
    }
};

// One world serves the ray cast and the still step benchmarks. It is built on first use, before
// the timed loop, and kept when the library calls a benchmark function again with another
// iteration count.
Ours& ours() {
    static Ours o;
    return o;
}

// Bullet's own: the same boxes, added in the same order to the same kind of
// world, stepped as often.
struct Direct {
    // The member order matters: the world keeps pointers to the dispatcher, broadphase, solver and
    // configuration, so they are declared before it and destroyed after it. Objects come after
    // shapes for the same reason, since each object points at its shape.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    Direct() {
        // Bullet by default recomputes the bounding box of every object in each step. With this
        // off it does so for active objects only, and the boxes here are put to sleep below, so a
        // step skips them.
        world.setForceUpdateAllAabbs(false);
        for (const Placed& p : field().boxes) {
            auto shape =
                std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            // The transform has to be in place before addCollisionObject, which computes the
            // broadphase box from it. A sleeping object moved afterwards would keep its old box,
            // as its bounds are not refreshed by the step.
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(p.position.x, p.position.y, p.position.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get());
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        for (int i = 0; i < 20; ++i) {
            // With zero as the maximum of substeps Bullet uses a variable time step: each call
            // makes exactly one step of kDt, with no accumulator and no interpolation, which is
            // what makes it comparable to one world.step(kDt).
            world.stepSimulation(kDt, 0, kDt);
        }
    }
    // The body of the destructor runs before the members go. The objects vector would be destroyed
    // before the world, leaving the world with dangling pointers, so the objects are taken out
    // first.
    ~Direct() {
        for (auto& o : objects) {
            world.removeCollisionObject(o.get());
        }
    }
};

Direct& direct() {
    static Direct d;
    return d;
}

void BM_Raycast_Ours(benchmark::State& state) {
    Ours& w = ours();
    const auto& rays = field().rays;
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // The index wraps around the 512 rays and starts from 0 on each call, so both sides walk
        // the same sequence for the same number of iterations.
        const Ray& r = rays[i++ % rays.size()];
        engine::RaycastHit hit;
        hits += w.world.raycast(r.origin, r.direction, kRayLength, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit.point);
    }
    // The share of casts that hit, as a check that both sides do the same work: a clear difference
    // between the two counters would mean that the times compare different queries.
    state.counters["hit%"] = 100.0 * hits / static_cast<double>(state.iterations());
}

// flags: Bullet's ray method; ours uses the default one.
void rayDirect(benchmark::State& state, unsigned flags) {
    Direct& w = direct();
    const auto& rays = field().rays;
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet takes two end points instead of a direction and a length. The conversion is
        // inside the timed loop and so counts towards the baseline.
        const glm::vec3 e = r.origin + r.direction * kRayLength;
        const btVector3 to(e.x, e.y, e.z);
        // The callback holds the closest hit fraction found so far and Bullet uses it to cut the
        // search short, so each ray needs a fresh one; a reused callback would ignore hits farther
        // than the previous one.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = flags;
        w.world.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit%"] = 100.0 * hits / static_cast<double>(state.iterations());
}

void BM_Raycast_Bullet(benchmark::State& state) {
    rayDirect(state, 0);
}

// For comparison: the method that is exact on round shapes.
void BM_Raycast_BulletGjkCast(benchmark::State& state) {
    rayDirect(state, btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest);
}

// A step of the 1,000-box field, none of which moves.
void BM_Step_Ours(benchmark::State& state) {
    Ours& w = ours();
    for (auto _ : state) {
        w.world.step(kDt);
    }
}

void BM_Step_Bullet(benchmark::State& state) {
    Direct& w = direct();
    for (auto _ : state) {
        w.world.stepSimulation(kDt, 0, kDt);
    }
}

// 10,000 boxes on a 100 x 100 floor grid, every hundredth a kinematic body
// sliding to and fro across its cell, into its neighbours' reach.
constexpr int kBigSide = 100;
// Equal to kBigSide, so the movers are the first box of each row: 100 of them, all in the column
// at x = 0, which leaves 9,900 still boxes. Changing either constant alone changes where the
// movers stand.
constexpr int kMoverEvery = 100;

struct BigField {
    std::vector<Placed> boxes;
    BigField() {
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
        std::uniform_real_distribution<float> size(0.5f, 2.f);
        for (int i = 0; i < kBigSide * kBigSide; ++i) {
            const glm::vec3 cell(static_cast<float>(i % kBigSide), 0.f,
                                 static_cast<float>(i / kBigSide));
            boxes.push_back({cell * 3.f + glm::vec3(jitter(rng), 0.f, jitter(rng)),
                             {size(rng), size(rng), size(rng)}});
        }
    }
    static bool mover(std::size_t i) { return i % kMoverEvery == 0; }
    // Where mover i stands at step n.
    static glm::vec3 at(const Placed& p, std::size_t i, std::uint64_t n) {
        const float phase = static_cast<float>(n) * 0.1f + static_cast<float>(i);
        return p.position + glm::vec3(1.2f * std::sin(phase), 0.f, 0.f);
    }
};

const BigField& bigField() {
    static const BigField f;
    return f;
}

struct BigOurs {
    engine::Runtime rt;
    engine::PhysicsWorld world;
    // The pointers in both lists belong to objects of the scene in rt and are not owned here. Each
    // mover keeps its box index, which BigField::at needs for its base position and phase.
    std::vector<std::pair<std::size_t, engine::Transform*>> movers;
    std::vector<engine::Collider*> statics;
    std::uint64_t n = 0;

    BigOurs() {
        const auto& boxes = bigField().boxes;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            engine::GameObject* o = rt.scene.createObject("Box");
            o->transform().localPosition = boxes[i].position;
            auto* c = o->addComponent<engine::BoxCollider>();
            c->size = boxes[i].size;
            if (BigField::mover(i)) {
                o->addComponent<engine::Rigidbody>()->isKinematic = true;
                movers.emplace_back(i, &o->transform());
            } else {
                statics.push_back(c);
            }
        }
        for (int i = 0; i < 20; ++i) {
            step();
        }
    }
    void step() {
        // Counted up before use, so the first step places the movers for n = 1 and the constructor
        // leaves n at 20. BigDirect counts alike, which keeps the two paths in line.
        ++n;
        // The movers are placed before the world steps, so that the step sees this step's
        // positions. Computing and writing them is part of the measured time on both sides.
        for (auto& [i, t] : movers) {
            t->localPosition = BigField::at(bigField().boxes[i], i, n);
        }
        world.step(kDt);
    }
};

struct BigDirect {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::pair<std::size_t, btRigidBody*>> movers;
    std::vector<btCollisionObject*> statics;
    std::uint64_t n = 0;

    BigDirect() {
        world.setForceUpdateAllAabbs(false);
        const auto& boxes = bigField().boxes;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Placed& p = boxes[i];
            auto shape =
                std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
            const btTransform at(btQuaternion::getIdentity(),
                                 btVector3(p.position.x, p.position.y, p.position.z));
            if (BigField::mover(i)) {
                // A mass of zero makes a body that forces do not move, and no motion state is
                // given, so the transform is set directly on the body, here and in step().
                btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape.get());
                auto body = std::make_unique<btRigidBody>(info);
                body->setWorldTransform(at);
                // The flag is set before addRigidBody, because Bullet chooses the default
                // collision group and mask from the static and kinematic flags at that moment.
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
                // Keeps the movers active for good. Forced updates of all bounding boxes are off,
                // so a mover that fell asleep would be carried on by its transform while its
                // broadphase box stayed behind.
                body->forceActivationState(DISABLE_DEACTIVATION);
                world.addRigidBody(body.get());
                movers.emplace_back(i, body.get());
                objects.push_back(std::move(body));
            } else {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape.get());
                o->setWorldTransform(at);
                o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                o->forceActivationState(ISLAND_SLEEPING);
                world.addCollisionObject(o.get());
                statics.push_back(o.get());
                objects.push_back(std::move(o));
            }
            shapes.push_back(std::move(shape));
        }
        for (int i = 0; i < 20; ++i) {
            step();
        }
    }
    ~BigDirect() {
        for (auto& o : objects) {
            // Movers and still boxes share this list. The dynamics world's removeCollisionObject
            // recognizes a rigid body and removes it as one, so no separate pass is needed.
            world.removeCollisionObject(o.get());
        }
    }
    void step() {
        ++n;
        for (auto& [i, body] : movers) {
            const glm::vec3 p = BigField::at(bigField().boxes[i], i, n);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

void BM_Step10k_Ours(benchmark::State& state) {
    // A world of this benchmark's own, separate from the one in BM_Reload10k_Ours, so the reloads
    // there do not disturb it. Being static, it is built once, and its step count goes on across
    // repeated calls.
    static BigOurs w;
    for (auto _ : state) {
        w.step();
    }
    state.counters["colliders"] = static_cast<double>(w.world.colliderCount());
}

void BM_Step10k_Bullet(benchmark::State& state) {
    static BigDirect w;
    for (auto _ : state) {
        w.step();
    }
    state.counters["manifolds"] = static_cast<double>(w.dispatcher.getNumManifolds());
}

// A load's physics in that field: every still collider leaves and comes back
// (ours switched off and on, the colliders' own fields kept), then one step,
// beside a bare Bullet world removing and adding the same objects.
void BM_Reload10k_Ours(benchmark::State& state) {
    static BigOurs w;
    for (auto _ : state) {
        // All colliders leave before the first one returns, so the world passes through a state
        // that holds only the movers, as at a load. Toggling them one by one would keep the field
        // nearly full throughout.
        for (engine::Collider* c : w.statics) {
            c->setEnabled(false);
        }
        for (engine::Collider* c : w.statics) {
            c->setEnabled(true);
        }
        w.step();
    }
    state.counters["colliders"] = static_cast<double>(w.world.colliderCount());
}

void BM_Reload10k_Bullet(benchmark::State& state) {
    static BigDirect w;
    for (auto _ : state) {
        for (btCollisionObject* o : w.statics) {
            w.world.removeCollisionObject(o);
        }
        for (btCollisionObject* o : w.statics) {
            w.world.addCollisionObject(o);
        }
        w.step();
    }
    state.counters["objects"] = static_cast<double>(w.world.getNumCollisionObjects());
}

// Players on a wide floor: one walking a circle in the open, one sliding
// along a long wall, one pressed into a corner.
struct Walk {
    engine::Runtime rt;
    engine::PhysicsWorld world;
    engine::CharacterController* open = nullptr;
    engine::CharacterController* alongWall = nullptr;
    engine::CharacterController* cornered = nullptr;
    float heading = 0.f; // kept across runs, so that the circle stays put

    Walk() {
        // Takes centre and full size: the floor at y = -0.5 with height 1 has its top at y = 0.
        // The boxes are made before the players, whose settling moves need a floor to land on.
        auto box = [&](const glm::vec3& at, const glm::vec3& size) {
            engine::GameObject* o = rt.scene.createObject("Box");
            o->transform().localPosition = at;
            o->addComponent<engine::BoxCollider>()->size = size;
        };
        box({0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f});
        box({50.5f, 1.f, 0.f}, {1.f, 2.f, 200.f}); // a wall facing -x at x = 50
        box({0.f, 1.f, 10.5f}, {20.f, 2.f, 1.f});  // walls meeting at (10, 10)
        box({10.5f, 1.f, 0.f}, {1.f, 2.f, 20.f});
        auto make = [&](const glm::vec3& at) {
            engine::GameObject* o = rt.scene.createObject("Player");
            o->transform().localPosition = at;
            auto* c = o->addComponent<engine::CharacterController>();
            // Settles the player before timing: 20 moves of 0.1 ask for 2 units downwards in all,
            // and the floor ends the fall.
            for (int i = 0; i < 20; ++i) {
                c->move({0.f, -0.1f, 0.f});
            }
            return c;
        };
        open = make({-50.f, 1.02f, 0.f});
        alongWall = make({48.f, 1.02f, -80.f});
        cornered = make({8.f, 1.02f, 8.f});
        world.step(kDt);
    }
};

Walk& walk() {
    static Walk w;
    return w;
}

// 4 units a second with the game's small downward push, as a frame's move.
const glm::vec3 kFall(0.f, -0.004f, 0.f);

void BM_ControllerMove_Open(benchmark::State& state) {
    Walk& w = walk();
    int grounded = 0;
    for (auto _ : state) {
        w.heading += 0.01f;
        // Each move turns by 0.01 radians and covers 4 * 0.02 = 0.08 units, which closes a circle
        // of radius 8 after about 628 moves. From the start at x = -50 it reaches x = -66, on the
        // floor and far from the walls.
        const glm::vec3 heading(-std::sin(w.heading), 0.f, std::cos(w.heading));
        // The result of move is a set of flags; only the one for contact below is counted, to show
        // whether the player stays on the floor.
        grounded += (w.open->move(heading * (4.f * kDt) + kFall) & engine::kCollidedBelow) ? 1 : 0;
    }
    state.counters["grounded%"] = 100.0 * grounded / static_cast<double>(state.iterations());
}

void BM_ControllerMove_AlongWall(benchmark::State& state) {
    Walk& w = walk();
    engine::Transform& t = w.alongWall->transform();
    for (auto _ : state) {
        // Sends the player back to the start of the stretch once it passes z = 80, while the wall
        // goes on to z = 100. The x and y are kept, so it stays against the wall and on the floor.
        // At 0.057 a move, a stretch takes at least some 2,800 moves.
        if (t.position().z > 80.f) {
            t.setPosition({t.position().x, t.position().y, -80.f});
        }
        // A diagonal of 0.057 on both axes is about 0.08 long, the same speed as in the open. The
        // x part presses into the wall and the z part is what remains for sliding.
        benchmark::DoNotOptimize(w.alongWall->move(glm::vec3(0.057f, 0.f, 0.057f) + kFall));
    }
}

// Every move uses all three slides across.
void BM_ControllerMove_IntoCorner(benchmark::State& state) {
    Walk& w = walk();
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.cornered->move(glm::vec3(0.057f, 0.f, 0.057f) + kFall));
    }
}

BENCHMARK(BM_Raycast_Ours);
BENCHMARK(BM_Raycast_Bullet);
BENCHMARK(BM_Raycast_BulletGjkCast);
// The unit affects what the console shows; the reporter converts each time to nanoseconds, so main
// can divide the figures whatever units are set here.
BENCHMARK(BM_Step_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step10k_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step10k_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reload10k_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload10k_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerMove_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerMove_AlongWall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllerMove_IntoCorner)->Unit(benchmark::kMicrosecond);

using CollectingReporter = RatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A reference to the map that the run above has filled. Reading it with [] inserts a zero for
    // a missing name, so has() is asked first; a run with a filter leaves names out, and their
    // lines are then skipped.
    auto& ns = reporter.ns;
    auto has = [&](const char* name) { return ns.count(name) != 0; };

    std::printf("\n== physics figures (%d static colliders) ==\n", kColliders);
    if (has("BM_Raycast_Ours") && has("BM_Raycast_Bullet")) {
        std::printf("ratio raycast ours/bullet:            %5.2f  (%.0f ns vs %.0f ns; target "
                    "<= 1.2)\n",
                    ns["BM_Raycast_Ours"] / ns["BM_Raycast_Bullet"], ns["BM_Raycast_Ours"],
                    ns["BM_Raycast_Bullet"]);
    }
    if (has("BM_Raycast_Bullet") && has("BM_Raycast_BulletGjkCast")) {
        std::printf("  (Bullet's GJK ray method, exact on round shapes: %.0f ns)\n",
                    ns["BM_Raycast_BulletGjkCast"]);
    }
    if (has("BM_Step_Ours") && has("BM_Step_Bullet")) {
        std::printf("step, ours (1,000 still colliders):   %6.2f us  (Bullet alone %.2f us)\n",
                    ns["BM_Step_Ours"] / 1000.0, ns["BM_Step_Bullet"] / 1000.0);
    }
    if (has("BM_Step10k_Ours") && has("BM_Step10k_Bullet")) {
        std::printf("ratio step 10k (1%% moving) ours/bullet: %5.2f  (%.1f us vs %.1f us; target "
                    "<= 1.5)\n",
                    ns["BM_Step10k_Ours"] / ns["BM_Step10k_Bullet"], ns["BM_Step10k_Ours"] / 1000.0,
                    ns["BM_Step10k_Bullet"] / 1000.0);
    }
    if (has("BM_Reload10k_Ours") && has("BM_Reload10k_Bullet")) {
        std::printf("ratio 10k statics leaving and back ours/bullet: %5.2f  (%.2f ms vs %.2f ms)\n",
                    ns["BM_Reload10k_Ours"] / ns["BM_Reload10k_Bullet"],
                    ns["BM_Reload10k_Ours"] / 1e6, ns["BM_Reload10k_Bullet"] / 1e6);
    }
    // Zero stands for a baseline that was not run, and the loop below then leaves out the
    // comparison instead of dividing by it.
    const double ray = has("BM_Raycast_Bullet") ? ns["BM_Raycast_Bullet"] : 0.0;
    for (const auto& [name, label] :
         {std::pair<const char*, const char*>{"BM_ControllerMove_Open", "in the open"},
          {"BM_ControllerMove_AlongWall", "along a wall"},
          {"BM_ControllerMove_IntoCorner", "into a corner"}}) {
        if (has(name)) {
            std::printf("controller move, %-14s        %6.2f us", label, ns[name] / 1000.0);
            if (ray > 0.0) {
                // The cost of a move expressed in Bullet ray casts: a move of 2,000 ns beside a
                // ray of 400 ns prints 5.
                std::printf("  (%.0f rays of the baseline)", ns[name] / ray);
            }
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
