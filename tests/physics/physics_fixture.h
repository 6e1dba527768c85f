/*
 * Gives tests a runtime with a physics world registered as one of its systems, and ways to fill
 * its scene, run frames and see what listeners were told. A test places shapes, calls step(), then
 * casts rays into the world or reads a Recorder's lists. Recorder keeps callbacks in arrival order
 * and can run a test's own reaction inside each one. Walker moves a controller from within the
 * frame, so its hits and contacts arise during step().
 */
#pragma once
// A headless scene with physics, stepped 0.02 s a frame (one physics step per
// frame), and helpers for the few shapes the tests need.
#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_listener.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <functional>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Writes down every report as "kind:other object" (controller hits too).
class Recorder : public engine::Script<Recorder>, public engine::PhysicsListener {
public:
    std::vector<std::string> events;
    // Enter and stay reports only; an exit goes into events alone, so the last entry here is the
    // last touch.
    std::vector<engine::Collision> collisions;
    std::vector<engine::ControllerHit> hits;
    std::function<void(const std::string& kind, engine::Collider& other)> react;

    void onTriggerEnter(engine::Collider& o) override { note("triggerEnter", o); }
    void onTriggerExit(engine::Collider& o) override { note("triggerExit", o); }
    void onCollisionEnter(const engine::Collision& c) override {
        collisions.push_back(c);
        note("collisionEnter", *c.collider);
    }
    void onCollisionStay(const engine::Collision& c) override {
        collisions.push_back(c);
        note("collisionStay", *c.collider);
    }
    void onCollisionExit(const engine::Collision& c) override {
        note("collisionExit", *c.collider);
    }
    void onControllerColliderHit(const engine::ControllerHit& h) override {
        hits.push_back(h);
        note("hit", *h.collider);
    }

    // Matches the whole string: "hit:Wall" finds wall hits, while a bare "hit" finds none.
    int count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

private:
    void note(const std::string& kind, engine::Collider& other) {
        events.push_back(kind + ":" + other.gameObject().name());
        // The event is already stored by now, so the list holds it whatever the reaction goes on
        // to destroy or hide.
        if (react) {
            react(kind, other);
        }
    }
};

// Moves its controller by velocity every frame, as the game's movement does.
class Walker : public engine::Script<Walker> {
public:
    glm::vec3 velocity{0.f};
    void update() override {
        // The object must already carry a controller, since the lookup is not checked. A speed of
        // 5 moves it 0.1 in a 0.02 s frame.
        gameObject().getComponent<engine::CharacterController>()->move(velocity *
                                                                       engine::time().deltaTime);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    PhysicsTest() : logGuard(log) { rt.addSystem(&world); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rt.frame(kDt);
        }
    }

    engine::GameObject* box(const std::string& name, const glm::vec3& position,
                            const glm::vec3& size, bool trigger = false) {
        engine::GameObject* o = scene.createObject(name);
        // The position is the box's centre, which is why floor(), 1 high, sits at -0.5.
        o->transform().localPosition = position;
        auto* c = o->addComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // Top face at y = 0.
    engine::GameObject* floor() { return box("Floor", {0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f}); }

    // A 2-high, 0.5-radius capsule whose object stands at its centre.
    engine::CharacterController* controller(const glm::vec3& position,
                                            const std::string& name = "Player") {
        engine::GameObject* o = scene.createObject(name);
        o->setTag("Player");
        o->transform().localPosition = position;
        return o->addComponent<engine::CharacterController>();
    }

    // Lets a controller settle on whatever is below it.
    void settle(engine::CharacterController& c, int moves = 30) {
        // Up to 3 units down in all, without running a frame. A Recorder added afterwards hears
        // none of these hits.
        for (int i = 0; i < moves; ++i) {
            c.move({0.f, -0.1f, 0.f});
        }
    }

    // Declaration order matters: log is built before the guard that takes it, and rt before scene
    // binds to its member.
    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    engine::Runtime rt;
    engine::PhysicsWorld world;
    engine::Scene& scene = rt.scene;
};
