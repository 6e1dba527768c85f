// The pause menu in the shipped game, run headless by a real session (its
// SQLite save, the window's key gate) with scripted hands: the world stands
// still under it, it saves as it opens, Escape and the back key go to the
// panel in front first, and Quit ends the run.
#include "core/PauseMenu.h"
#include "app/InputTranslator.h"
#include "engine/input/input_system.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/ui/rect_transform.h"
#include "support/Process.h"
#include "support/SaveFile.h"
#include "support/ShippedGame.h"

#include <fstream>
#include <optional>

namespace {

using engine::InputEvent;
using engine::Key;

class PauseMenuTest : public ShippedGameTest {
protected:
    engine::Runtime& start() {
        engine::Runtime& r = open();
        session->setInputSource(&hands);
        menu = r.scene.findComponent<PauseMenu>();
        EXPECT_TRUE(menu);
        return r;
    }
    engine::GameObject* ui(const std::string& name) {
        return find(name, {"PauseCanvas", "Canvas", "LootCanvas"});
    }
    bool shown(const std::string& name) { return ui(name)->activeInHierarchy(); }
    void press(Key key) {
        hands.next(InputEvent::keyDown(key));
        frames(1);
        hands.next(InputEvent::keyUp(key));
        frames(1);
    }
    void click(const std::string& name) {
        const glm::vec2 at = ui(name)->getComponent<engine::RectTransform>()->screenRect().center();
        hands.next(InputEvent::mouseMove(at));
        hands.next(InputEvent::mouseDown(engine::MouseButton::Left));
        frames(1);
        hands.next(InputEvent::mouseUp(engine::MouseButton::Left));
        frames(1);
    }
    glm::vec3 playerAt() { return rt().scene.find("Player")->transform().position(); }
    std::vector<glm::vec3> enemiesAt() {
        std::vector<glm::vec3> at;
        for (engine::GameObject* e : rt().scene.findAllWithTag("Enemy")) {
            at.push_back(e->transform().position());
        }
        return at;
    }
    std::filesystem::path db() const { return dir / "save" / "save.db"; }

    engine::ScriptedInput hands;
    PauseMenu* menu = nullptr;
};

// Walks, stops, pauses: the step the body took after its last stored
// position is in the save file by the end of the frame the menu opened in,
// the world (time, the player under a held key, the enemies) stands still
// under the menu, and resuming gives back the speed the world ran at.
TEST_F(PauseMenuTest, TheMenuSavesAsItOpensHoldsTheWorldStillAndResumes) {
    engine::Runtime& r = start();
    frames(150); // the enemy points bring their ants at the first check
    r.time.timeScale = 0.5f;
    hands.next(InputEvent::keyDown(Key::W));
    frames(30);
    hands.next(InputEvent::keyUp(Key::W));
    frames(2);
    const std::string where = *committedText(db(), "PlayerPosition");

    click("PauseButton");
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_TRUE(shown("PausePanel"));
    EXPECT_EQ(r.time.timeScale, 0.f);
    const std::optional<std::string> saved = committedText(db(), "PlayerPosition");
    ASSERT_TRUE(saved);
    const glm::vec3 stopped = playerAt();
    EXPECT_NE(*saved, where) << "the last step was not stored before the menu";
    EXPECT_EQ(*saved, engine::records::joinFloats({stopped.x, stopped.y, stopped.z}, '/'));
    const double clock = r.time.time;
    const std::vector<glm::vec3> enemies = enemiesAt();
    ASSERT_FALSE(enemies.empty());

    hands.next(InputEvent::keyDown(Key::W));
    frames(60);
    EXPECT_EQ(r.time.time, clock);
    EXPECT_EQ(playerAt(), stopped);
    EXPECT_EQ(enemiesAt(), enemies);
    EXPECT_FALSE(r.input.keyHeld(Key::W)) << "held back from the game under the menu";

    click("PauseResume");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(shown("PausePanel"));
    EXPECT_EQ(r.time.timeScale, 0.5f);
    hands.next(InputEvent::keyDown(Key::W));
    frames(60);
    EXPECT_GT(r.time.time, clock);
    EXPECT_GT(glm::distance(playerAt(), stopped), 0.5f);
    EXPECT_NE(enemiesAt(), enemies);
}

// What Escape or the back key does, from each situation: the panel in front
// takes it first, a modal panel without a close keeps it, else the menu
// opens or resumes.
TEST_F(PauseMenuTest, EscapeAndTheBackKeyGoToThePanelInFrontFirst) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        Key key;
        bool menuAfter;
        const char* openAfter;   // a panel still shown, or null
        const char* closedAfter; // a panel the key closed, or null
    };
    const Case cases[] = {
        {"nothing open: Escape pauses", [] {}, Key::Escape, true, nullptr, nullptr},
        {"nothing open: back pauses", [] {}, Key::Back, true, nullptr, nullptr},
        {"the menu: Escape resumes", [this] { menu->Open(); }, Key::Escape, false, nullptr,
         "PausePanel"},
        {"the controls list over the menu: back closes the list",
         [this] {
             menu->Open();
             frames(1);
             click("PauseControls");
         },
         Key::Back, true, "PausePanel", "ControlsPanel"},
        {"the settings over the menu: Escape closes the settings",
         [this] {
             menu->Open();
             frames(1);
             click("PauseSettings");
         },
         Key::Escape, true, "PausePanel", "SettingsPanel"},
        {"the settings from the gear: Escape closes them", [this] { click("SettingsButton"); },
         Key::Escape, false, nullptr, "SettingsPanel"},
        {"the inventory: Escape closes it", [this] { press(Key::Tab); }, Key::Escape, false,
         nullptr, "InventoryScreen"},
        {"the death panel: it wants an answer",
         [this] {
             rt().store()->setFloat("player_hp", 0.f);
             frames(2);
         },
         Key::Escape, false, "DiePanel", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        c.setUp();
        frames(1);
        if (c.closedAfter) {
            ASSERT_TRUE(shown(c.closedAfter)) << "set up";
        }
        press(c.key);
        EXPECT_EQ(menu->IsOpen(), c.menuAfter);
        EXPECT_EQ(shown("PausePanel"), c.menuAfter);
        EXPECT_EQ(rt().time.timeScale, c.menuAfter || c.openAfter ? 0.f : 1.f);
        if (c.openAfter) {
            EXPECT_TRUE(shown(c.openAfter));
        }
        if (c.closedAfter && std::string(c.closedAfter) != "PausePanel") {
            EXPECT_FALSE(shown(c.closedAfter));
        }
        close();
    }
}

// The ad in front closes on Escape by itself; the same press opens nothing.
TEST_F(PauseMenuTest, EscapeOnAnAdClosesTheAdOnly) {
    engine::Runtime& r = start();
    for (int i = 0; i < 400 && !r.services.advertising->isRewardedVideoAvailable(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(r.services.advertising->isRewardedVideoAvailable());
    r.services.advertising->showRewardedVideo();
    frames(2);
    const engine::AdOverlay* ad = r.scene.findComponent<engine::AdOverlay>();
    ASSERT_TRUE(ad && ad->shown());
    press(Key::Escape);
    frames(2);
    EXPECT_FALSE(ad->shown());
    EXPECT_FALSE(menu->IsOpen());
    press(Key::Escape);
    EXPECT_TRUE(menu->IsOpen()) << "the next press is the game's";
}

// In the window, look mode takes Escape before the game: the first press
// leaves it, the second pauses.
TEST_F(PauseMenuTest, LookModeTakesEscapeBeforeTheMenu) {
    start();
    InputTranslator window(
        {[] { return glm::ivec2(1920, 1080); }, [] { return glm::ivec2(1920, 1080); }, [](bool) {},
         [] { return glm::vec2(100.f); }, [](glm::vec2 s) { return s * 0.75f; }});
    struct Window : engine::InputSource {
        InputTranslator& t;
        explicit Window(InputTranslator& translator) : t(translator) {}
        void poll(engine::InputEvents& out, long long) override { t.take(out); }
    } source(window);
    session->setInputSource(&source);
    window.key(Key::L, true, false);
    window.key(Key::L, false, false);
    frames(2);
    ASSERT_TRUE(window.looking());
    for (bool second : {false, true}) {
        window.key(Key::Escape, true, false);
        frames(1);
        window.key(Key::Escape, false, false);
        frames(1);
        EXPECT_FALSE(window.looking());
        EXPECT_EQ(menu->IsOpen(), second);
    }
    session->setInputSource(nullptr);
}

// Quit asks the run to end; a headless run that plays the presses ends
// after that frame, well before its frame count, and leaves a whole save.
TEST_F(PauseMenuTest, QuitEndsTheRunAfterItsFrame) {
    engine::Runtime& r = start();
    r.input.setScreenSize({1280.f, 720.f});
    menu->Open();
    frames(1);
    const glm::vec2 quit =
        ui("PauseQuit")->getComponent<engine::RectTransform>()->screenRect().center();
    click("PauseQuit");
    EXPECT_TRUE(r.quitRequested());
    close();

    const std::filesystem::path replay = dir / "quit.replay";
    std::ofstream(replay) << "0 screen 1280 720\n"
                          << "20 key down Back\n21 key up Back\n"
                          << "30 mouse move " << quit.x << " " << quit.y << "\n"
                          << "30 mouse down left\n31 mouse up left\n";
    const ProcessResult run = runProcess(
        FORMICARY_EXE, {"--headless", "--frames", "600", "--fixed-dt", "0.02", "--save-dir",
                        (dir / "save").string(), "--replay", replay.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(" 32 frames"), std::string::npos) << run.out;
    EXPECT_TRUE(committedText(db(), "PlayerPosition")) << "saved on the way out";
}

} // namespace
