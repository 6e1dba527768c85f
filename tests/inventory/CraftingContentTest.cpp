// The shipped crafting screen, put together from the game's data by a real
// headless session: the recipes the scripts accept, the panels' layout, where
// the HUD button sits on every screen shape, what the labels read against,
// and a first craft through the buttons, as the tutorial asks for it.
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/ad_overlay.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "engine/ui/actions.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "inventory/BuildSystem.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "support/ShippedGame.h"

#include <functional>
#include <map>
#include <set>

namespace {

// The log sink is in place before SetUp() opens the session, so messages written while the game
// loads are captured as well. Tests reach the scene through find(), click() and entries(), which
// look objects up afresh on each call and so keep working after a session is replaced.
class CraftingContentTest : public ShippedGameTest {
protected:
    CraftingContentTest() : logGuard(log) {}
    void SetUp() override {
        ShippedGameTest::SetUp();
        open(false, "en-US");
        // A fatal failure in SetUp() stops the test body from running, so the tests can use the
        // session and these singletons without checking them again.
        ASSERT_TRUE(session);
        ASSERT_TRUE(CraftSystem::craftSystem && BuildSystem::buildSystem && SaveSystem::instance);
    }
    // Hides the base lookup and passes it the two crafting objects, so callers give just a name.
    // Objects of the HUD and other canvases are fetched through rt().scene.find() instead.
    engine::GameObject* find(const std::string& name) {
        return ShippedGameTest::find(name, {"CraftingCanvas", "CraftManagers"});
    }
    // A failed ASSERT here returns from this helper, not from the calling test. The frame after
    // the click lets its effects show before the caller reads them.
    void click(const std::string& button) {
        engine::GameObject* o = find(button);
        ASSERT_TRUE(o && o->activeInHierarchy()) << button << " is not shown";
        o->getComponent<engine::Button>()->click();
        frames(1);
    }
    // Every recipe entry of a list, in order.
    std::vector<CraftingSlot*> entries(const std::string& list) {
        std::vector<CraftingSlot*> out;
        // A missing list gives an empty vector, not a crash; the tests' size checks then report
        // it.
        engine::GameObject* content = find(list + "ListContent");
        for (int k = 0; content && k < content->childCount(); ++k) {
            if (auto* r = content->child(k)->getComponent<CraftingSlot>()) {
                out.push_back(r);
            }
        }
        return out;
    }
    // The id is used directly as an index into the catalogue and is not checked, so callers must
    // pass ids known to be in range and filled.
    const Item& kind(int id) {
        return *SaveSystem::instance->prefabItems[static_cast<std::size_t>(id)]
                    ->getComponent<Item>();
    }

    // Declared before logGuard on purpose: members are built in order and destroyed in reverse, so
    // the sink exists for as long as the guard refers to it.
    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
};

// The recipes the scripts trust: every one accepted (catalogue kinds, amounts
// of at least 1), shown, with a highlight as child 1; tools, armour, a
// backpack, food and drink on the crafting list; building parts (plain
// resources the sites take) on the building list; an icon per catalogue
// kind; five ingredient cells with their children where the panels look.
TEST_F(CraftingContentTest, TheRecipesAreAcceptedAndThePanelsHaveTheirLayout) {
    EXPECT_FALSE(log.contains("the recipe is refused")) << "no recipe refused at load";
    const std::vector<CraftingSlot*> crafting = entries("Craft");
    const std::vector<CraftingSlot*> building = entries("Build");
    // These minimums also keep the loops below from passing over empty lists.
    ASSERT_GE(crafting.size(), 10u);
    ASSERT_GE(building.size(), 3u);

    std::map<std::string, int> types;
    std::set<int> products;
    for (CraftingSlot* r : crafting) {
        SCOPED_TRACE(r->gameObject().name());
        EXPECT_TRUE(r->Accepted());
        EXPECT_FALSE(r->build);
        EXPECT_TRUE(r->gameObject().activeSelf());
        // Must be fatal, because the highlight is then read as child 1.
        ASSERT_GE(r->gameObject().childCount(), 2);
        EXPECT_NE(
            r->gameObject().child(CraftingSlot::kHighlightChild)->getComponent<engine::Image>(),
            nullptr);
        EXPECT_LE(r->itemsNeeded.size(), 5u) << "every ingredient has a cell";
        ++types[r->Product()->equipmentType];
        products.insert(r->Product()->itemID);
    }
    // The set drops repeated product ids, so the sizes match just when no two recipes make the
    // same item.
    EXPECT_EQ(products.size(), crafting.size()) << "one recipe per product";
    // A type that no recipe makes is created by operator[] with a count of 0 and fails the
    // comparison.
    EXPECT_GE(types["Axe"], 2);
    EXPECT_GE(types["Food"], 3);
    for (const char* wear : {"head", "body", "pants", "backpack"}) {
        EXPECT_GE(types[wear], 1) << wear;
    }
    for (CraftingSlot* r : building) {
        SCOPED_TRACE(r->gameObject().name());
        EXPECT_TRUE(r->Accepted());
        EXPECT_TRUE(r->build);
        // A building recipe carries a name of its own, which has to agree with the item it makes.
        EXPECT_EQ(r->name, r->Product()->name_item);
        EXPECT_EQ(r->Product()->equipmentType, "") << "a part is a plain resource";
    }

    CraftSystem& craft = *CraftSystem::craftSystem;
    BuildSystem& build = *BuildSystem::buildSystem;
    // The first entry is selected from the start, which is why the tutorial test finds the panel
    // filled before it picks a recipe.
    EXPECT_EQ(craft.selectItem.get(), &crafting.front()->gameObject());
    const auto& catalogue = SaveSystem::instance->prefabItems;
    // Both panels' sprite lists are indexed by item id, so they need the catalogue's length and
    // order; a kind inserted in the middle would shift the icons after it.
    for (const auto* sprites : {&craft.sprites_items, &build.sprites_items}) {
        ASSERT_EQ(sprites->size(), catalogue.size());
        for (std::size_t id = 0; id < catalogue.size(); ++id) {
            EXPECT_EQ((*sprites)[id], kind(static_cast<int>(id)).itemSprite);
        }
    }
    for (const auto* cells : {&craft.needSlots, &build.needSlots}) {
        ASSERT_EQ(cells->size(), 5u);
        for (const auto& cell : *cells) {
            ASSERT_GE(cell->childCount(), 4);
            EXPECT_NE(cell->child(CraftSystem::kCellIconChild)->getComponent<engine::Image>(),
                      nullptr);
            // The count text lies one level deeper than the icon: in child 0 of the count box, not
            // on the box itself.
            ASSERT_GE(cell->child(CraftSystem::kCellCountChild)->childCount(), 1);
            EXPECT_NE(
                cell->child(CraftSystem::kCellCountChild)->child(0)->getComponent<engine::Text>(),
                nullptr);
        }
    }
    EXPECT_TRUE(craft.icon && craft.icon_count && craft.name_item && craft.disription &&
                craft.timer_sec && craft.timer && craft.buttonCraft && craft.craftPanel);
    EXPECT_TRUE(build.icon && build.icon_count && build.name_item && build.disription &&
                build.buttonCraft && build.craftPanel);

    const int bindings = checkButtonBindings(*find("CraftingCanvas"));
    // One binding for each recipe entry and at least 7 for the other buttons; with 10 and 3
    // recipes, that would be 20.
    EXPECT_GE(bindings, static_cast<int>(crafting.size() + building.size()) + 7);
}

// The HUD button against everything of the HUD the player needs, the
// tutorial's banners, the reward buttons, the interstitial's countdown and
// the banner strip, on screens from 4:3 to 21:9, at the tutorial's start and
// past its end; and the window inside the screen.
TEST_F(CraftingContentTest, TheHudButtonOverlapsNothingAndTheWindowFitsOnAnyScreenShape) {
    int compared = 0;
    for (const int step : {0, 16}) {
        // The step is read when a session opens, so it is stored first, a frame commits it, and
        // the old session is closed before the next one starts. Pointers from the old session are
        // dead after the reset.
        rt().store()->setInt("TutorialID", step);
        frames(1);
        session.reset();
        open(false, "en-US");
        for (glm::vec2 screen : screenShapes()) {
            SCOPED_TRACE("step " + std::to_string(step) + ", " + std::to_string(int(screen.x)) +
                         "x" + std::to_string(int(screen.y)));
            // The layout follows the new size in the next frame; rectangles read before it would
            // belong to the previous shape.
            rt().input.setScreenSize(screen);
            frames(1);
            engine::GameObject* button = find("CraftButton");
            ASSERT_TRUE(button->activeInHierarchy());
            const engine::Rect mine = button->getComponent<engine::RectTransform>()->screenRect();
            std::vector<std::string> clashes;
            std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
                const auto* canvas = o.getComponent<engine::Canvas>();
                // Returning here drops the whole subtree, so children of a hidden object, of the
                // inventory screen or of a modal canvas are not compared either.
                if (!o.activeInHierarchy() || o.name() == "InventoryScreen" ||
                    (canvas && canvas->modal)) {
                    return;
                }
                const auto* place = o.getComponent<engine::RectTransform>();
                // An object the player does not need is passed over, but its children are still
                // walked, since a plain container may hold a needed button.
                if (place && playerNeeds(o)) {
                    ++compared;
                    if (overlaps(mine, place->screenRect())) {
                        clashes.push_back(o.name());
                    }
                }
                for (int k = 0; k < o.childCount(); ++k) {
                    walk(*o.child(k));
                }
            };
            // A renamed root must fail here, or its part of the screen would silently go
            // unchecked.
            for (const char* root : {"Canvas", "TutorialLayer", "AdsCanvas", "RewardsCanvas"}) {
                engine::GameObject* r = rt().scene.find(root);
                ASSERT_TRUE(r) << root;
                walk(*r);
            }
            const auto* hud = rt().scene.find("Canvas")->getComponent<engine::Canvas>();
            // The banner is worked out in canvas units from the HUD's size, then scaled to the
            // screen pixels that screenRect() uses, so the two can be compared.
            if (overlaps(mine,
                         engine::AdOverlay::bannerRect(hud->size()).scaled(hud->scaleFactor()))) {
                clashes.push_back("the banner");
            }
            EXPECT_TRUE(clashes.empty()) << testing::PrintToString(clashes);

            const engine::Rect whole =
                rt().scene.find("Canvas")->getComponent<engine::RectTransform>()->screenRect();
            for (const char* o : {"CraftButton", "CraftingWindow"}) {
                const engine::Rect r = find(o)->getComponent<engine::RectTransform>()->screenRect();
                // Cutting a rectangle to the screen leaves its size alone only if it was inside.
                // One from 950 to 1050 on a screen 1000 wide shrinks from 100 to 50 and fails.
                EXPECT_EQ(r.intersect(whole).width(), r.width()) << o << " leaves the screen";
                EXPECT_EQ(r.intersect(whole).height(), r.height()) << o << " leaves the screen";
            }
        }
    }
    // More than 640 comparisons over both tutorial steps, so a walk that stops early cannot pass
    // for lack of clashes.
    EXPECT_GT(compared, 2 * 8 * 40) << "the walk reached the HUD";
}

TEST_F(CraftingContentTest, EveryLabelReachesAContrastOfFourAndAHalfToOne) {
    std::vector<std::string> failing;
    const int labels = checkLabelContrast(*find("CraftingCanvas"), failing);
    // Guards the check below: with no labels examined, the failing list would be empty too.
    EXPECT_GT(labels, 40);
    EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
}

// The tutorial's crafting step with what lies by the start: a berry and a
// dew drop make the first recipe in two minutes, through the buttons.
TEST_F(CraftingContentTest, AFirstCraftThroughTheButtonsCompletesTheTutorialsCraftingStep) {
    rt().store()->setInt("TutorialID", 5);
    Inventory& inventory = *Inventory::instance;
    // The vector is a temporary, but the reference is to the component in the scene, which stays
    // alive through the test.
    const CraftingSlot& first = *entries("Craft").front();
    for (const RequiredItem& need : first.itemsNeeded) {
        const Item& k = kind(need.itemID);
        EXPECT_TRUE(k.itemID == 6 || k.itemID == 8) << "lies by the start: " << k.name_item;
        // The amount is set on a copy because the catalogue's own item serves as the pattern for
        // later ones. Each stack holds exactly what the recipe asks for, so the craft leaves no
        // surplus.
        engine::GameObject* copy = rt().scene.instantiate(k.gameObject());
        copy->getComponent<Item>()->amountInStack = need.amountNeeded;
        inventory.AddItem(copy->getComponent<Item>(), nullptr);
    }
    frames(1);

    click("CraftButton");
    EXPECT_TRUE(find("CraftingWindow")->activeInHierarchy());
    EXPECT_EQ(find("CraftNeed0Count")->getComponent<engine::Text>()->text, "0/1")
        << "filled at start, before the items came";
    // Going to another recipe and back makes the panel count the inventory again: "0/1" from the
    // start becomes "1/1" now that the item is held.
    click("CraftEntry1");
    click("CraftEntry0");
    EXPECT_EQ(find("CraftNeed0Count")->getComponent<engine::Text>()->text, "1/1");
    click("CraftDo");
    // Checked before the window closes, to show that the run had begun and that closing does not
    // cancel it.
    EXPECT_TRUE(CraftSystem::craftSystem->craftActive);
    click("CraftingWindowClose");
    EXPECT_FALSE(find("CraftingWindow")->activeInHierarchy());
    // 480 frames of a quarter second make the full 120 seconds, and one more carries the run past
    // its end.
    frames(120 * 4 + 1, 0.25f); // the run goes on with the window closed

    EXPECT_FALSE(CraftSystem::craftSystem->craftActive);
    // The finished craft moves the stored step from 5 to 6.
    EXPECT_EQ(rt().store()->getInt("TutorialID", 0), 6);
    const Item* made = Slot::ItemIn(inventory.fastbarSlots[0]->gameObject());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->itemID, first.Product()->itemID);
    // The product is stored as well as shown: its id, an amount of 1, and its hp written by the
    // engine's own number formatting.
    EXPECT_EQ(rt().store()->getText("handSlots_0"),
              std::to_string(made->itemID) + "/1/" + engine::text::formatFloat(made->hp));
}

} // namespace
