#pragma once
// The real game headless: scene 1 from the shipped data, a fresh save in a
// folder of its own, scripted input and frames of a chosen length.
#include "app/GameSession.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "movement/PelloMovement.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>

class SceneOneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("formicary-body-" + std::to_string(std::random_device{}()));
        open();
    }
    void reopen(float bootDt) { open(bootDt); }
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(dir);
    }

    // Starts the game (again) on the same save folder.
    void open(float bootDt = 0.02f) {
        session.reset();
        Options o;
        o.headless = true;
        o.saveDir = (dir / "save").string();
        o.culture = "en-US";
        std::ostringstream err;
        int code = 0;
        session = GameSession::open(o, err, code);
        ASSERT_TRUE(session) << err.str();
        session->inputSystem().setSource(&scripted);
        session->boot();
        frame(bootDt); // the boot scene loads scene 1 after its first frame
        frame(bootDt);
    }

    engine::Runtime& rt() { return session->runtime(); }
    void frame(float dt) { session->frame(dt); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            frame(dt);
        }
    }
    // Frames of dt until the game time has gone on by seconds.
    void run(float seconds, float dt) { frames(static_cast<int>(seconds / dt + 0.5f), dt); }
    void key(engine::Key k, bool down) {
        scripted.next(down ? engine::InputEvent::keyDown(k) : engine::InputEvent::keyUp(k));
    }

    engine::GameObject& player() { return *rt().scene.find("Player"); }
    Pello::PelloMovement& body() { return *player().getComponent<Pello::PelloMovement>(); }
    engine::CharacterController& capsule() {
        return *player().getComponent<engine::CharacterController>();
    }
    glm::vec3 position() { return player().transform().position(); }
    // Puts the body somewhere, as if it had walked there.
    void place(glm::vec3 p) {
        player().transform().setPosition(p);
        body().moveDiraction = glm::vec3(0.f);
    }

    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
    engine::ScriptedInput scripted;
};
