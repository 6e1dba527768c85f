// The shipped HUD, put together from the game's data by a real session and
// run headless: what shows, what is in front, and what the bars say.
#include "engine/services/ad_overlay.h"
#include "engine/store/save_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/ShippedGame.h"
#include "world/BoxController.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class HudTest : public ShippedGameTest {
protected:
    // An interface object by name, shown or hidden.
    engine::GameObject* find(const std::string& name) {
        return ShippedGameTest::find(name,
                                     {"Canvas", "TutorialLayer", "WorldLabels", "PauseCanvas"});
    }

    // Something the player needs, where it shows, and the outermost needed
    // thing it stands on (a button for its caption, icon, ring or note).
    struct Shown {
        std::string name;
        engine::Rect rect;
        const engine::GameObject* owner;
    };
    // What the player needs and sees under o, leaving out the panels that
    // cover the screen while open (modal layers, the inventory screen).
    static void collectShown(engine::GameObject& o, const engine::GameObject* owner,
                             std::vector<Shown>& shown) {
        const auto* canvas = o.getComponent<engine::Canvas>();
        if (!o.activeInHierarchy() || o.name() == "InventoryScreen" || (canvas && canvas->modal)) {
            return;
        }
        const auto* place = o.getComponent<engine::RectTransform>();
        if (place && playerNeeds(o) && !drawsNothing(o)) {
            owner = owner ? owner : &o;
            shown.push_back({o.name(), place->screenRect(), owner});
        }
        for (int k = 0; k < o.childCount(); ++k) {
            collectShown(*o.child(k), owner, shown);
        }
    }
    // A fill at nothing (a boost's timer while none runs) draws nothing.
    static bool drawsNothing(const engine::GameObject& o) {
        const auto* image = o.getComponent<engine::Image>();
        return image && image->fillMethod != engine::Image::Simple && image->fillAmount() <= 0.f &&
               !o.getComponent<engine::Text>() && !o.getComponent<engine::Button>();
    }
    // The pairs of different things that lie over one another; counts the
    // pairs compared.
    static std::vector<std::string> clashes(const std::vector<Shown>& shown, int& compared) {
        std::vector<std::string> found;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (shown[i].owner && shown[i].owner == shown[j].owner) {
                    continue;
                }
                ++compared;
                if (overlaps(shown[i].rect, shown[j].rect)) {
                    found.push_back(shown[i].name + " / " + shown[j].name);
                }
            }
        }
        return found;
    }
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
        close();
    }
}

// Every label of the HUD, its panels and the tutorial, shown or not, against
// what is drawn right behind it: the plain images of its own object and its
// ancestors laid over the brightest and the darkest world, or its outline.
// A picture's pixels are not known here, so a label on a picture alone
// counts as standing on the world.
TEST_F(HudTest, EveryLabelReachesAContrastOfFourAndAHalfToOneWhateverLiesBehind) {
    open(true);
    std::vector<std::string> failing;
    int labels = 0;
    for (const char* root :
         {"Canvas", "TutorialLayer", "WorldLabels", "LootCanvas", "PauseCanvas"}) {
        engine::GameObject* r = ShippedGameTest::find(root, {root});
        ASSERT_TRUE(r);
        labels += checkLabelContrast(*r, failing);
    }
    EXPECT_GT(labels, 60) << "the walk reached the panels";
    EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
}

// The offline service draws its banner strip over the top centre of the
// screen (728 x 90 canvas units against the top edge), in front of the
// interface. Nothing the player needs may lie under it, shown or hidden for
// now (panels and messages come up later), on any screen from 4:3 to 21:9.
TEST_F(HudTest, NothingThePlayerNeedsLiesUnderTheBannerOnAnyScreenShape) {
    engine::Runtime& rt = open();
    int checked = 0;
    for (glm::vec2 screen : screenShapes()) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        rt.input.setScreenSize(screen);
        frames(1);
        std::vector<std::string> under;
        std::function<void(engine::GameObject&, const engine::Rect&)> walk =
            [&](engine::GameObject& o, const engine::Rect& banner) {
                const auto* place = o.getComponent<engine::RectTransform>();
                if (place && playerNeeds(o)) {
                    ++checked;
                    if (overlaps(place->screenRect(), banner)) {
                        under.push_back(o.name());
                    }
                }
                for (int k = 0; k < o.childCount(); ++k) {
                    walk(*o.child(k), banner);
                }
            };
        for (const char* root : {"Canvas", "TutorialLayer", "LootCanvas", "PauseCanvas"}) {
            engine::GameObject* r = ShippedGameTest::find(root, {root});
            ASSERT_TRUE(r);
            const engine::Canvas* canvas = r->getComponent<engine::Canvas>();
            ASSERT_TRUE(canvas);
            walk(*r, engine::AdOverlay::bannerRect(canvas->size()).scaled(canvas->scaleFactor()));
        }
        EXPECT_TRUE(under.empty()) << testing::PrintToString(under);
    }
    EXPECT_GT(checked, 8 * 100) << "the walk reached the HUD, its panels and the tutorial";
}

// What the player presses or reads on the HUD, the tutorial's banners, the
// reward buttons and the interstitial's countdown, shown at every step of the
// tutorial and past it, may not lie over one another nor under the banner
// strip on any screen from 4:3 to 21:9. A panel that covers the screen while
// open (the inventory screen, a modal layer) is left out, as nothing behind
// it is used meanwhile, but what it holds may not lie over one another.
TEST_F(HudTest, NothingThePlayerNeedsLiesOverAnotherOnAnyScreenShape) {
    const char* comesUp[] = {"DieMessage",   "FoodMessage", "WaterMessage", "LadderHint",
                             "TargetHealth", "TakeButton",  "TakeRing",     "FightRing"};
    const char* panels[] = {"InventoryScreen", "SettingsPanel", "DiePanel",
                            "LevelUpPanel",    "PausePanel",    "ControlsPanel"};
    for (int step = 0; step <= 16; ++step) {
        SCOPED_TRACE("tutorial step " + std::to_string(step));
        open();
        if (step != 0) {
            // The tutorial's start-up replays the stored step on the next run.
            rt().store()->setInt("TutorialID", step);
            frames(1);
            session.reset();
            open();
        }
        int compared = 0;
        for (glm::vec2 screen : screenShapes()) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            rt().input.setScreenSize(screen);
            frames(1);
            std::vector<Shown> shown;
            for (const char* root : {"Canvas", "TutorialLayer", "AdsCanvas", "RewardsCanvas"}) {
                engine::GameObject* r = rt().scene.find(root);
                ASSERT_TRUE(r) << root;
                collectShown(*r, nullptr, shown);
            }
            const auto* hud = rt().scene.find("Canvas")->getComponent<engine::Canvas>();
            shown.push_back({"the banner",
                             engine::AdOverlay::bannerRect(hud->size()).scaled(hud->scaleFactor()),
                             nullptr});
            EXPECT_TRUE(clashes(shown, compared).empty())
                << testing::PrintToString(clashes(shown, compared));
            // What comes up on its own during play, one at a time, over the rest.
            for (const char* name : comesUp) {
                engine::GameObject* o = find(name);
                ASSERT_TRUE(o);
                o->setActive(true);
                std::vector<Shown> with = {shown.back()};
                for (const char* root : {"Canvas", "TutorialLayer", "AdsCanvas", "RewardsCanvas"}) {
                    collectShown(*rt().scene.find(root), nullptr, with);
                }
                o->setActive(false);
                EXPECT_TRUE(clashes(with, compared).empty())
                    << name << ": " << testing::PrintToString(clashes(with, compared));
            }

            for (const char* name : panels) {
                engine::GameObject* panel = find(name);
                ASSERT_TRUE(panel);
                panel->setActive(true);
                std::vector<Shown> inside;
                for (int k = 0; k < panel->childCount(); ++k) {
                    collectShown(*panel->child(k), nullptr, inside);
                }
                panel->setActive(false);
                EXPECT_GT(inside.size(), 3u) << name;
                const engine::Rect whole =
                    rt().scene.find("Canvas")->getComponent<engine::RectTransform>()->screenRect();
                for (const Shown& s : inside) {
                    const engine::Rect on = s.rect.intersect(whole);
                    EXPECT_TRUE(on.width() > s.rect.width() - 0.5f &&
                                on.height() > s.rect.height() - 0.5f)
                        << name << ": " << s.name << " runs off the screen";
                }
                EXPECT_TRUE(clashes(inside, compared).empty())
                    << name << ": " << testing::PrintToString(clashes(inside, compared));
            }
        }
        EXPECT_GT(compared, 8 * 500) << "the walk reached the HUD, the tutorial and the rewards";
        close();
    }
}

// The loot box popup comes up beside the crosshair in each of its looks
// (closed, waiting, ready) with everything else the HUD shows past the
// tutorial; the box panel stands in the inventory screen in place of the
// equipment. Neither may lie over anything else shown nor run off the screen
// or under the banner, on any screen from 4:3 to 21:9.
TEST_F(HudTest, TheLootPopupAndTheBoxPanelFitBesideTheRestOnAnyScreenShape) {
    open();
    rt().store()->setInt("TutorialID", 16); // every HUD button shown
    frames(1);
    session.reset();
    open();
    const std::vector<std::vector<const char*>> looks = {
        {"LootOpenButton"},
        {"LootCountdown", "LootPayButton", "LootVideoButton"},
        {"LootTakeButton"}};
    const char* parts[] = {"LootOpenButton", "LootCountdown", "LootPayButton", "LootVideoButton",
                           "LootTakeButton"};
    engine::GameObject* popup = ShippedGameTest::find("LootPopup", {"LootCanvas"});
    ASSERT_TRUE(popup);
    int compared = 0;
    for (glm::vec2 screen : screenShapes()) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        rt().input.setScreenSize(screen);
        frames(1);
        const auto* hud = rt().scene.find("Canvas")->getComponent<engine::Canvas>();
        const engine::Rect whole =
            rt().scene.find("Canvas")->getComponent<engine::RectTransform>()->screenRect();
        for (const auto& look : looks) {
            SCOPED_TRACE(look.front());
            popup->setActive(true);
            for (const char* part : parts) {
                ShippedGameTest::find(part, {"LootCanvas"})->setActive(false);
            }
            for (const char* part : look) {
                ShippedGameTest::find(part, {"LootCanvas"})->setActive(true);
            }
            std::vector<Shown> shown = {
                {"the banner",
                 engine::AdOverlay::bannerRect(hud->size()).scaled(hud->scaleFactor()), nullptr}};
            for (const char* root :
                 {"Canvas", "TutorialLayer", "AdsCanvas", "RewardsCanvas", "LootCanvas"}) {
                collectShown(*rt().scene.find(root), nullptr, shown);
            }
            std::vector<Shown> inPopup;
            collectShown(*popup, nullptr, inPopup);
            EXPECT_GE(inPopup.size(), look.size() + 1) << "the popup is drawn";
            EXPECT_TRUE(clashes(shown, compared).empty())
                << testing::PrintToString(clashes(shown, compared));
            const engine::Rect box =
                popup->getComponent<engine::RectTransform>()->screenRect().intersect(whole);
            EXPECT_GT(box.width(), 100.f);
        }
        popup->setActive(false);

        // The panel on an opened loot box, through the panel's own opening.
        BoxController* panel = BoxController::instance.get();
        ASSERT_TRUE(panel);
        panel->OpenBox(true, 0, nullptr);
        engine::GameObject* inventory = find("InventoryScreen");
        ASSERT_TRUE(inventory->activeSelf());
        ASSERT_FALSE(find("EquipmentPanel")->activeSelf());
        std::vector<Shown> inside;
        for (int k = 0; k < inventory->childCount(); ++k) {
            collectShown(*inventory->child(k), nullptr, inside);
        }
        int boxParts = 0;
        for (const Shown& s : inside) {
            boxParts += descendant(*find("BoxPanel"), s.name) ? 1 : 0;
            const engine::Rect on = s.rect.intersect(whole);
            EXPECT_TRUE(on.width() > s.rect.width() - 0.5f && on.height() > s.rect.height() - 0.5f)
                << s.name << " runs off the screen";
        }
        EXPECT_GT(boxParts, 16) << "the slots and controls of the box panel";
        EXPECT_TRUE(clashes(inside, compared).empty())
            << testing::PrintToString(clashes(inside, compared));
        panel->ClearBoxPanel();
        inventory->setActive(false);
        frames(1);
        EXPECT_TRUE(find("EquipmentPanel")->activeSelf());
    }
    EXPECT_GT(compared, 8 * 300);
}

// The first frame draws the boot scene while scene 1 is built at its end:
// the title, legible and on the screen, gone once scene 1 stands.
TEST_F(HudTest, TheBootSceneShowsTheTitleUntilSceneOneStands) {
    Options o;
    o.headless = true;
    o.saveDir = (dir / "save").string();
    std::ostringstream err;
    int code = 0;
    session = GameSession::open(o, err, code);
    ASSERT_TRUE(session) << err.str();
    for (glm::vec2 screen : {glm::vec2(1024, 768), glm::vec2(2520, 1080)}) {
        rt().input.setScreenSize(screen);
        session->boot();
        engine::GameObject* title = rt().scene.find("TitleCanvas");
        ASSERT_TRUE(title && title->activeInHierarchy());
        std::vector<std::string> texts, failing;
        std::vector<Shown> shown;
        collectShown(*title, nullptr, shown);
        const engine::Rect whole = title->getComponent<engine::RectTransform>()->screenRect();
        for (const Shown& s : shown) {
            if (const auto* t =
                    ShippedGameTest::find(s.name, {"TitleCanvas"})->getComponent<engine::Text>()) {
                texts.push_back(t->text);
            }
            const engine::Rect on = s.rect.intersect(whole);
            EXPECT_TRUE(on.width() > s.rect.width() - 0.5f && on.height() > s.rect.height() - 0.5f)
                << s.name << " runs off the screen";
        }
        EXPECT_EQ(texts.size(), 3u);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Formicary"), texts.end());
        EXPECT_EQ(checkLabelContrast(*title, failing), 3);
        EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
        frames(1);
        EXPECT_EQ(rt().scene.currentSceneIndex(), 1);
        EXPECT_FALSE(rt().scene.find("TitleCanvas"));
    }
}

} // namespace
