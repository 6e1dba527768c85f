// The shipped reward screens, put together from the game's data by a real
// headless session: where the HUD buttons sit on every screen shape, what
// their labels read against, what the buttons are bound to, and a gift
// taken, a bundle bought and claimed through the buttons themselves.
#include "core/SaveSystem.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/ad_overlay.h"
#include "engine/store/save_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "inventory/Item.h"
#include "rewards/DailyLoginBonus.h"
#include "rewards/PostboxController.h"
#include "rewards/PostboxElement.h"
#include "rewards/RandomGift.h"
#include "rewards/ShopController.h"
#include "rewards/ShopOffer.h"
#include "support/ShippedGame.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>

namespace {

class RewardsContentTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        open(false, "en-US");
        ASSERT_TRUE(session);
    }
    engine::SaveStore& store() { return *rt().store(); }
    engine::GameObject* find(const std::string& name) {
        return ShippedGameTest::find(name,
                                     {"RewardsCanvas", "Canvas", "Rewards", "ShopController"});
    }
    void click(const std::string& button) {
        engine::GameObject* o = find(button);
        ASSERT_TRUE(o && o->activeInHierarchy()) << button << " is not shown";
        o->getComponent<engine::Button>()->click();
        frames(1);
    }
};

// The reward buttons on the HUD, shown or not, against everything of the HUD
// the player needs (its panels too: a message may come up beside them), the
// tutorial's banners, the interstitial's countdown and the banner strip, on screens from 4:3 to
// 21:9. The inventory screen and the modal panels cover the HUD whole while open and are left out.
TEST_F(RewardsContentTest, TheRewardButtonsOverlapNothingOfTheHudNorTheBannerOnAnyScreenShape) {
    const char* ours[] = {"DailyGiftButton", "ShopButton", "PostboxButton", "RandomGiftButton"};
    int compared = 0;
    for (glm::vec2 screen : screenShapes()) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        rt().input.setScreenSize(screen);
        frames(1);
        std::vector<std::pair<std::string, engine::Rect>> mine;
        for (const char* name : ours) {
            mine.emplace_back(name,
                              find(name)->getComponent<engine::RectTransform>()->screenRect());
        }
        std::vector<std::string> clashes;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            const auto* canvas = o.getComponent<engine::Canvas>();
            if (o.name() == "InventoryScreen" || (canvas && canvas->modal)) {
                return;
            }
            const auto* place = o.getComponent<engine::RectTransform>();
            if (place && playerNeeds(o)) {
                for (const auto& [name, rect] : mine) {
                    ++compared;
                    if (overlaps(rect, place->screenRect())) {
                        clashes.push_back(name + " / " + o.name());
                    }
                }
            }
            for (int k = 0; k < o.childCount(); ++k) {
                walk(*o.child(k));
            }
        };
        for (const char* root : {"Canvas", "TutorialLayer", "AdsCanvas"}) {
            engine::GameObject* r = rt().scene.find(root);
            ASSERT_TRUE(r) << root;
            walk(*r);
        }
        const auto* hud = rt().scene.find("Canvas")->getComponent<engine::Canvas>();
        const engine::Rect banner =
            engine::AdOverlay::bannerRect(hud->size()).scaled(hud->scaleFactor());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (overlaps(mine[i].second, banner)) {
                clashes.push_back(mine[i].first + " / the banner");
            }
            for (std::size_t j = i + 1; j < mine.size(); ++j) {
                if (overlaps(mine[i].second, mine[j].second)) {
                    clashes.push_back(mine[i].first + " / " + mine[j].first);
                }
            }
        }
        EXPECT_TRUE(clashes.empty()) << testing::PrintToString(clashes);
    }
    EXPECT_GT(compared, 8 * 4 * 100) << "the walk reached the HUD and the tutorial";
}

// Every label of the reward screens against the plain images behind it laid
// over the brightest and the darkest world (a picture counts as the world),
// as HudTest checks the HUD's.
TEST_F(RewardsContentTest, EveryLabelReachesAContrastOfFourAndAHalfToOne) {
    std::vector<std::string> failing;
    int labels = checkLabelContrast(*find("RewardsCanvas"), failing);
    // The list entry is a template, copied into the postbox's list.
    SaveSystem::instance->AddPostbox(6, 2);
    find("Rewards")->getComponent<PostboxController>()->Open();
    labels += checkLabelContrast(*find("PostboxGrid"), failing,
                                 {find("PostboxList")->getComponent<engine::Image>(),
                                  find("PostboxWindow")->getComponent<engine::Image>()});
    EXPECT_GT(labels, 40);
    EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
}

// Content the scripts trust: four gift cards with their marks, the shop's
// panels of deliverable offers (a syringe among them), gifts that can be
// picked up lying on the ground near the start, and buttons bound to
// actions that run on their targets.
TEST_F(RewardsContentTest, TheContentIsWhatTheScriptsExpect) {
    DailyLoginBonus* daily = DailyLoginBonus::instance.get();
    ASSERT_TRUE(daily);
    ASSERT_EQ(daily->gifts.size(), 4u);
    for (const auto& card : daily->gifts) {
        EXPECT_GE(card->childCount(), 4);
    }
    EXPECT_TRUE(daily->timer_text && daily->poput && daily->button_gift &&
                daily->button_gift_free && daily->text_noGift);

    auto* shop = find("ShopController")->getComponent<ShopController>();
    ASSERT_GE(shop->panel.size(), 2u);
    int offers = 0, withSyringe = 0;
    for (const auto& panel : shop->panel) {
        for (int k = 0; k < panel->childCount(); ++k) {
            if (const ShopOffer* o = panel->child(k)->getComponent<ShopOffer>()) {
                ++offers;
                EXPECT_TRUE(o->Valid()) << o->gameObject().name();
                withSyringe += o->syringes > 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GE(offers, 4);
    EXPECT_GE(withSyringe, 1);

    RandomGift* gift = RandomGift::instance.get();
    ASSERT_TRUE(gift && gift->spawnObj);
    const glm::vec3 spot = gift->spawnObj->transform().position();
    const glm::vec3 start = rt().scene.find("Player")->transform().position();
    EXPECT_LT(glm::distance(glm::vec2(spot.x, spot.z), glm::vec2(start.x, start.z)), 8.f);
    engine::RaycastHit ground;
    ASSERT_TRUE(engine::PhysicsWorld::current()->raycast(spot + glm::vec3(0, 2, 0), {0, -1, 0}, 4.f,
                                                         ground, engine::kDefaultRaycastLayers,
                                                         engine::TriggerQuery::Ignore));
    EXPECT_NEAR(ground.point.y, spot.y, 0.05f) << "the spot is on the ground";
    ASSERT_FALSE(gift->loots.empty());
    for (const auto& t : gift->loots) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->getComponent<Item>()) << t->name() << " can be picked up";
    }

    EXPECT_GE(checkButtonBindings(*find("RewardsCanvas")), 15);
}

// Through the buttons: the HUD buttons wait for the tutorial, the first gift
// of the day is taken in the popup, and a bundle bought in the shop arrives
// through the postbox into the hands.
TEST_F(RewardsContentTest, AGiftTakenAndABundleBoughtAndClaimedThroughTheButtons) {
    EXPECT_FALSE(find("RewardHudButtons")->activeSelf()) << "held back at the tutorial's start";
    EXPECT_FALSE(find("RandomGiftButton")->activeSelf());
    store().setInt("TutorialID", 16);
    frames(2);
    EXPECT_TRUE(find("RewardHudButtons")->activeSelf());
    EXPECT_TRUE(find("RandomGiftButton")->activeSelf());
    EXPECT_FALSE(find("PostboxButton")->activeSelf()) << "nothing waits in the postbox";

    click("DailyGiftButton");
    EXPECT_TRUE(find("GiftPopup")->activeSelf());
    click("FreeGiftButton");
    EXPECT_EQ(store().getInt("coins"), 1);
    EXPECT_EQ(find("GiftCoins")->getComponent<engine::Text>()->text, "Your coins: 1");
    EXPECT_TRUE(find("VideoGiftButton")->activeSelf()) << "the next gift is offered by video";
    click("GiftPopupClose");
    EXPECT_FALSE(find("GiftPopup")->activeSelf());

    store().setInt("coins", 10);
    click("ShopButton");
    EXPECT_TRUE(find("ShopWindow")->activeSelf());
    click("ShopTab2");
    EXPECT_TRUE(find("ShopPanel2")->activeSelf());
    EXPECT_FALSE(find("ShopPanel0")->activeSelf());
    click("ShopOffer2_0Buy"); // the berry basket, 6 coins
    EXPECT_EQ(store().getInt("coins"), 4);
    frames(1);
    EXPECT_EQ(find("ShopCoins")->getComponent<engine::Text>()->text, "Your coins: 4");
    click("ShopWindowClose");
    EXPECT_TRUE(find("PostboxButton")->activeSelf());

    click("PostboxButton");
    engine::GameObject* grid = find("PostboxGrid");
    ASSERT_EQ(grid->childCount(), 1);
    PostboxElement* entry = grid->child(0)->getComponent<PostboxElement>();
    EXPECT_EQ(entry->name->text, "Berry");
    EXPECT_EQ(entry->count_text->text, "10");
    descendant(*grid->child(0), "PostboxEntryClaim")->getComponent<engine::Button>()->click();
    frames(1);
    EXPECT_EQ(store().getText("handSlots_0"), "6/10/0");
    EXPECT_FALSE(find("PostboxButton")->activeSelf());
    click("PostboxWindowClose");
    EXPECT_FALSE(find("PostboxWindow")->activeSelf());
}

} // namespace
