// The shipped HUD, put together from the game's data by a real session and
// run headless: what shows, what is in front, and what the bars say.
#include "app/GameSession.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() / ("formicary-hud-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }

    // A session of the shipped game on a 1920x1080 screen, a few frames in.
    engine::Runtime& open(bool dev = false) {
        Options o;
        o.headless = true;
        o.dev = dev;
        o.saveDir = (dir / "save").string();
        std::ostringstream err;
        int code = 0;
        session = GameSession::open(o, err, code);
        EXPECT_TRUE(session) << err.str();
        engine::Runtime& rt = session->runtime();
        rt.input.setScreenSize({1920.f, 1080.f});
        session->boot();
        frames(3);
        return rt;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            session->frame(dt);
        }
    }
    // An interface object by name, shown or hidden.
    engine::GameObject* find(const std::string& name) {
        engine::GameObject* o = nullptr;
        for (const char* root : {"Canvas", "TutorialLayer"}) {
            if (engine::GameObject* r = session->runtime().scene.find(root); r && !o) {
                o = r->name() == name ? r : descendant(*r, name);
            }
        }
        EXPECT_TRUE(o) << name;
        return o;
    }
    static engine::GameObject* descendant(engine::GameObject& from, const std::string& name) {
        for (int i = 0; i < from.childCount(); ++i) {
            engine::GameObject* c = from.child(i);
            if (c->name() == name) {
                return c;
            }
            if (engine::GameObject* d = descendant(*c, name)) {
                return d;
            }
        }
        return nullptr;
    }

    fs::path dir;
    std::unique_ptr<GameSession> session;
};

TEST_F(HudTest, TheAdminButtonShowsOnlyInTheDevelopmentRun) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "a player's run");
        engine::Runtime& rt = open(dev);
        EXPECT_EQ(rt.setting("dev"), dev ? "true" : "false");
        engine::GameObject* button = find("AdminButton");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->activeInHierarchy(), dev);
        EXPECT_FALSE(find("AdminPanel")->activeSelf());
        session.reset();
        fs::remove_all(dir / "save");
    }
}

} // namespace
