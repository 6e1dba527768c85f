// The crafting and building panels: the detail panel's cells, the timed run,
// the completion that tests again before it spends, the "fastCraft" video,
// where a product goes, the deletion lock and the tutorial steps.
#include "CraftFixture.h"

#include <string>

namespace {

// The engine caps a frame's time at a third of a second; a quarter counts
// the 120 seconds down exactly.
constexpr float kFrame = 0.25f;
// Must stay the inverse of kFrame: four frames of 0.25 s make one second, and the tests multiply
// seconds by this to get their step counts.
constexpr int kFramesPerSecond = 4;

// Plays the panels against a fully built and started scene. CraftingTutorialTest derives from it,
// so what SetUp leaves behind is the starting point for the tutorial cases too.
class CraftingTest : public CraftFixture {
protected:
    void SetUp() override {
        buildCrafting();
        step();
    }
    // Frames of one second each until the run is over (or `limit` of them).
    int runToEnd(int limit = 1000) {
        // At 0.25 s a frame the default limit of 1000 frames covers 250 s, more than twice a 120 s
        // run. A run that never ends therefore stops the loop and fails the caller's own check
        // instead of hanging the test.
        int frames = 0;
        while (craft->craftActive && frames < limit) {
            step(1, kFrame);
            ++frames;
        }
        return frames;
    }
};

// The axe costs 5 wood and 2 stone. With 3 wood and 2 stone held, the first cell reads 3/5 and the
// second 2/2, so a single short ingredient is enough to refuse the craft.
TEST_F(CraftingTest, PanelShowsHeldOfNeededAndRefusesACraftWithoutTheResources) {
    put(listSlots[0], kWood, 3);
    put(listSlots[1], kStone, 2);
    axe->SelectItem();

    EXPECT_TRUE(shown(craft->craftPanel));
    EXPECT_EQ(craft->icon->sprite, "icon_4");
    EXPECT_EQ(craft->icon_count->text, "1");
    EXPECT_EQ(craft->name_item->text, "kind 4");
    EXPECT_EQ(cellCount(*craft, 0), "3/5");
    EXPECT_EQ(cellIcon(*craft, 0), "icon_1");
    EXPECT_EQ(cellCount(*craft, 1), "2/2");
    // The axe has two ingredients, so the cells from index 2 on must be hidden rather than left
    // with an old or empty count.
    for (int k = 2; k < CraftSystem::kShownIngredients; ++k) {
        EXPECT_FALSE(cellShown(*craft, k)) << "cell " << k;
    }
    // Child 1 of a recipe entry is its highlight, switched on by the choice and off again when
    // another entry is chosen.
    EXPECT_TRUE(shown(&axe->gameObject().child(1)->transform().gameObject()));

    craft->Craft();
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(message(), "You don't have enough resources for crafting");
    EXPECT_FALSE(craft->craftActive);
    // A few more frames give a spend or a product that was put off the chance to show up before
    // the counts are read.
    step(3, kFrame);
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 3);
    EXPECT_EQ(inv->GetItemAmount(kAxe.id), 0);

    // Five ingredients fill all five cells.
    helmet->SelectItem();
    for (int k = 0; k < CraftSystem::kShownIngredients; ++k) {
        EXPECT_TRUE(cellShown(*craft, k)) << "cell " << k;
    }
    EXPECT_EQ(cellCount(*craft, 4), "0/1");
    EXPECT_FALSE(shown(axe->gameObject().child(1))) << "the old highlight goes";
}

TEST_F(CraftingTest, ARunCountsDownFrom119sKeepsItsRecipeAndCraftsAfterReachingZero) {
    holdAxeIngredients(7, 2);
    axe->SelectItem();
    craft->Craft();
    ASSERT_TRUE(craft->craftActive);
    // One quarter-second frame leaves 119.75 of the 120 seconds, and the label already reads 119s.
    step(1, kFrame);
    EXPECT_EQ(craft->timer_sec->text, "119s");
    EXPECT_TRUE(shown(craft->timer));
    EXPECT_FALSE(shown(craft->buttonCraft));

    // The choice is locked while a run is active, because the completion uses the chosen recipe; a
    // switch here would turn the paid time for an axe into berries.
    berries->SelectItem();
    EXPECT_EQ(craft->selectItem.get(), &axe->gameObject()) << "no other recipe during a run";
    EXPECT_FALSE(shown(berries->gameObject().child(1)));

    // With the frame already stepped this makes 1 + 479 = 480 frames of 0.25 s, exactly 120 s. One
    // frame more or less would miss the moment when the label is at zero and the run still active.
    step(120 * kFramesPerSecond - 1, kFrame);
    EXPECT_EQ(craft->timer_sec->text, "0s");
    EXPECT_TRUE(craft->craftActive) << "sec reached 0 this frame; the product comes next frame";
    EXPECT_EQ(inv->GetItemAmount(kAxe.id), 0);

    step(1, kFrame);
    EXPECT_FALSE(craft->craftActive);
    // A hand is written as five slots, each kind/amount or a dash when empty: 4/1 is one axe in
    // the first slot. The 7 wood less the 5 spent leave 2.
    EXPECT_EQ(heldHand(), "4/1 - - - -");
    EXPECT_EQ(storedHand(), "4/1 - - - -") << "written in the frame it happens";
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 2);
    EXPECT_EQ(inv->GetItemAmount(kStone.id), 0);
    EXPECT_EQ(cellCount(*craft, 0), "2/5") << "the panel shows the new held counts";
    EXPECT_FALSE(shown(craft->timer));
    EXPECT_TRUE(shown(craft->buttonCraft));
    EXPECT_FALSE(messageShown());
}

// Completion is all or nothing: with 1 stone left of the 2 needed, the 5 wood that would have
// sufficed must stay untouched as well.
TEST_F(CraftingTest, AnIngredientSpentDuringTheRunFailsTheCompletionAndTakesNothing) {
    holdAxeIngredients();
    craft->Craft();
    // Ten seconds in, the start has already passed its own resource test, so a failure at the end
    // can come from the second test alone.
    step(10 * kFramesPerSecond, kFrame);
    inv->RemoveItemAmount(kStone.id, 1);
    runToEnd();

    EXPECT_FALSE(craft->craftActive);
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(message(), "You don't have enough resources for crafting");
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 5);
    EXPECT_EQ(inv->GetItemAmount(kStone.id), 1);
    EXPECT_EQ(inv->GetItemAmount(kAxe.id), 0);
    EXPECT_FALSE(shown(craft->timer));
    EXPECT_TRUE(shown(craft->buttonCraft));
    // 150 s is longer than a whole 120 s run, so a run that had restarted or was still waiting for
    // stone would have ended by now.
    step(150 * kFramesPerSecond, kFrame);
    EXPECT_EQ(inv->GetItemAmount(kAxe.id), 0) << "the run is over, not waiting";
}

TEST_F(CraftingTest, FastCraftCompletesAtOnceWhileIdleAndDuringARun) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "idle");
        holdAxeIngredients();
        if (running) {
            craft->Craft();
            // Uses up 30 of the 120 seconds, leaving 90 on the clock when the video is asked for.
            step(30 * kFramesPerSecond, kFrame);
        }
        ads.setRewardedAvailable(true);
        // This call asks for the video; the reward arrives when watchRequested plays it, and that
        // is what spends the ingredients and ends a run.
        craft->CraftCompleate();
        watchRequested();
        EXPECT_FALSE(craft->craftActive);
        EXPECT_EQ(inv->GetItemAmount(kWood.id), 0);
        EXPECT_EQ(inv->GetItemAmount(kAxe.id), 1);
        EXPECT_TRUE(shown(craft->buttonCraft));
        EXPECT_FALSE(shown(craft->timer));
        // 100 s exceeds the 90 s that were left in the running case, so a countdown that the
        // reward failed to stop would finish here.
        step(100 * kFramesPerSecond, kFrame);
        EXPECT_EQ(inv->GetItemAmount(kAxe.id), 1) << "the run does not craft a second time";
        // The finished axe is removed so that the second pass starts from zero axes and free
        // hands. The step after the loop is needed because destruction is not carried out until
        // the frame ends.
        for (Slot* s : hand) {
            if (Item* i = Slot::ItemIn(s->gameObject())) {
                engine::scene().destroy(&i->gameObject());
            }
        }
        step();
    }

    // Without the ingredients no video is asked for.
    const int before = videosShown();
    craft->CraftCompleate();
    step();
    EXPECT_EQ(videosShown(), before);
    EXPECT_EQ(message(), "You don't have enough resources for crafting");
}

TEST_F(CraftingTest, AProductOfFourIsOneStackInTheFirstFreeHandSlot) {
    put(hand[0], kStone, 1);
    put(listSlots[0], kWood, 1);
    berries->SelectItem();
    // Calls the reward directly, skipping both video and countdown, to look at the placement
    // alone. The recipe yields four berries, which go into slot 1 as a single 3/4 stack because
    // slot 0 holds the stone.
    craft->RewardCompleate();
    step();
    EXPECT_EQ(heldHand(), "2/1 3/4 - - -");
    EXPECT_EQ(storedHand(), "2/1 3/4 - - -");
}

// Hand slots 2..4 are locked: two stacks fill the hands. The product takes a
// hand slot that its own ingredients empty, or else waits in the postbox;
// either way the ingredients are spent in the same frame.
TEST_F(CraftingTest, WithFullHandsTheProductTakesASpentHandStackElseGoesToThePostbox) {
    // The berry recipe costs one wood. One wood in the hand is used up and frees its slot for the
    // berries; two leave one behind, the slot stays taken and the berries go to the postbox.
    const struct {
        const char* name;
        int woodInHand; // 0: the wood lies in the list instead
        const char* hand;
        int postbox;
    } cases[] = {
        {"ingredients elsewhere", 0, "2/1 5/1 - - -", 1},
        {"a hand stack used up", 1, "2/1 3/4 - - -", 0},
        {"a hand stack only cut", 2, "2/1 1/1 - - -", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three cases share one fixture, so the postbox keys, the message and the items of the
        // previous case must go first, or the later checks would read its leftovers.
        store.deleteKey("PostBoxCount");
        store.deleteKey("PostBoxElement_0");
        dismissMessage();
        for (Slot* s : allSlots()) {
            if (Item* i = Slot::ItemIn(s->gameObject())) {
                engine::scene().destroy(&i->gameObject());
            }
        }
        step();
        put(hand[0], kStone, 1);
        if (c.woodInHand) {
            put(hand[1], kWood, c.woodInHand);
        } else {
            // The torch fills the second open hand slot, so spending the wood from the list frees
            // nothing in the hands.
            put(hand[1], kTorch, 1);
            put(listSlots[0], kWood, 1);
        }
        berries->SelectItem();
        craft->RewardCompleate();
        // Read before the next step on purpose: the save has to be written inside the completion
        // itself.
        EXPECT_EQ(storedHand(), c.hand) << "written in the frame of the craft";
        step();
        EXPECT_EQ(heldHand(), c.hand);
        // The max covers the case with 0 in the hand: its one wood lay in the list and is spent,
        // which leaves 0 rather than -1.
        EXPECT_EQ(inv->GetItemAmount(kWood.id), std::max(c.woodInHand - 1, 0));
        EXPECT_EQ(store.getInt("PostBoxCount", 0), c.postbox);
        if (c.postbox) {
            EXPECT_EQ(store.getText("PostBoxElement_0"), "3/4");
            EXPECT_TRUE(messageShown());
            EXPECT_NE(message().find("postbox"), std::string::npos) << message();
        } else {
            EXPECT_FALSE(messageShown());
        }
    }
}

TEST_F(CraftingTest, DeletingIsRefusedDuringARun) {
    holdAxeIngredients();
    // Berries are not an axe ingredient, so the refusal has to cover the whole inventory and not
    // just what the run needs.
    Item* extra = put(listSlots[2], kBerry, 2);
    // Clicks are ignored while the inventory screen is hidden, so it must be open for the
    // selection to happen.
    screen->setActive(true);
    click(centre(listSlots[2]));
    ASSERT_EQ(drag->selectItem.get(), extra);
    craft->Craft();
    step(1, kFrame);

    drag->DeleteItem();
    step();
    EXPECT_EQ(message(), "You cannot remove an item while crafting");
    EXPECT_EQ(inv->GetItemAmount(kBerry.id), 2);

    runToEnd();
    // The selection outlives the run, so this second call acts on the same berries that were
    // refused before.
    drag->DeleteItem();
    step();
    EXPECT_EQ(inv->GetItemAmount(kBerry.id), 0) << "idle again, deleting works";
}

struct TutorialCase {
    const char* name;
    int from;
    int to;
    bool byChoosing; // choosing a recipe, or completing one
    // An empty text means that the log is not checked for this case.
    const char* logLine;
};

class CraftingTutorialTest : public CraftingTest,
                             public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(CraftingTutorialTest, StepMovesOn) {
    const TutorialCase& c = GetParam();
    store.setInt("TutorialID", c.from);
    // Enough for two crafts even at the axe's price of 5 wood and 2 stone, since a completing case
    // crafts here and again in the check below.
    holdAxeIngredients(10, 4);
    if (c.byChoosing) {
        berries->SelectItem();
    } else {
        craft->RewardCompleate();
    }
    EXPECT_EQ(store.getInt("TutorialID", 0), c.to);
    if (*c.logLine) {
        EXPECT_TRUE(log.contains(c.logLine));
    }
    // Neither action moves any other step on.
    store.setInt("TutorialID", c.from + 1);
    berries->SelectItem();
    craft->RewardCompleate();
    // Starting from 11, the second value is 12, which a completion moves to 13. The other cases
    // set 6 and 13, and those must stay as they are.
    EXPECT_EQ(store.getInt("TutorialID", 0), c.from + 1 == 12 ? 13 : c.from + 1);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Steps, CraftingTutorialTest,
                         ::testing::Values(TutorialCase{"ChooseAt11", 11, 12, true, "Туториал 12"},
                                           TutorialCase{"CraftAt5", 5, 6, false, ""},
                                           TutorialCase{"CraftAt12", 12, 13, false, "Туториал 13"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CraftingTest, ABuildingEntryFillsTheBuildingPanelAndItsVideoCompletesItsOwnRecipe) {
    holdAxeIngredients();
    // Together with the 2 stone already held this makes 5, shown as 5/3 against the 3 the building
    // part needs.
    put(listSlots[2], kStone, 3);
    part->SelectItem();
    EXPECT_EQ(buildPanel->selectItem.get(), &part->gameObject());
    EXPECT_EQ(buildPanel->name_element, "Twig bundle");
    EXPECT_TRUE(shown(buildPanel->craftPanel));
    EXPECT_EQ(cellCount(*buildPanel, 0), "5/3");
    EXPECT_EQ(craft->selectItem.get(), &axe->gameObject()) << "the crafting choice stays";

    ads.setRewardedAvailable(true);
    buildPanel->CraftCompleate();
    // The request remembers which panel asked, and the reward reads that and clears it; without it
    // the axe would be crafted here.
    EXPECT_EQ(PendingFastCraft(), FastCraftPanel::Building);
    watchRequested();
    EXPECT_EQ(heldHand(), "1/2 - - - -") << "the building part, not the axe";
    EXPECT_EQ(inv->GetItemAmount(kStone.id), 2);
    // The part yields two units of wood, so the 5 held become 7, while 3 of the 5 stone are spent.
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 7);
    EXPECT_EQ(PendingFastCraft(), FastCraftPanel::None);

    // A reward nobody asked for goes to the crafting panel.
    GrantFastCraft();
    step();
    EXPECT_EQ(inv->GetItemAmount(kAxe.id), 1);

    // The build control places nothing.
    const auto before = totals();
    buildPanel->Craft();
    step();
    EXPECT_EQ(totals(), before);
}

struct BadRecipe {
    const char* name;
    // Damages the built recipe in one way. The outsider is an item with id 42, which the catalogue
    // does not have, for use as a product.
    void (*spoil)(CraftingSlot& r, GameObject& outsider);
    const char* warning;
};

// Derives from CraftFixture and not from CraftingTest, whose SetUp already steps a frame: the
// recipe must be spoiled after it is built but before the first frame checks it.
class RecipeCheckTest : public CraftFixture, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(RecipeCheckTest, ARecipeOutsideTheCatalogueIsRefusedAtLoad) {
    buildCrafting();
    GameObject* outsider = scene.createTemplate("Outsider");
    describe(*outsider->addComponent<Item>(), Kind{.id = 42}, 1);
    GetParam().spoil(*berries, *outsider);
    // Ample wood, so that a shortage of it cannot be what stops the recipe.
    put(listSlots[0], kWood, 10);
    step();

    EXPECT_FALSE(berries->gameObject().activeSelf()) << "not shown";
    EXPECT_TRUE(axe->gameObject().activeSelf());
    EXPECT_TRUE(log.contains("recipe \"BerryRecipe\": "));
    EXPECT_TRUE(log.contains(GetParam().warning));
    EXPECT_FALSE(berries->checkNeedResources());
    // Goes straight to the entry, past the panel, to show that a hidden recipe also refuses a
    // direct call and spends nothing.
    berries->CraftItem();
    step();
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 10);
    EXPECT_EQ(inv->GetItemAmount(kBerry.id), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecipeCheckTest,
    ::testing::Values(
        BadRecipe{"IngredientOutside",
                  [](CraftingSlot& r, GameObject&) {
                      // The recipe has one ingredient at index 0, so the appended one gets index
                      // 1, the number the warning names.
                      r.itemsNeeded.push_back({99, 1});
                  },
                  "ingredient 1 is item 99, outside the item catalogue"},
        BadRecipe{"NegativeIngredient",
                  [](CraftingSlot& r, GameObject&) { r.itemsNeeded[0].itemID = -1; },
                  "ingredient 0 is item -1"},
        BadRecipe{"IngredientAmountZero",
                  [](CraftingSlot& r, GameObject&) { r.itemsNeeded[0].amountNeeded = 0; },
                  "ingredient 0 needs 0 units"},
        BadRecipe{"ProductOutside",
                  [](CraftingSlot& r, GameObject& outsider) { r.craftedItem = &outsider; },
                  "its product is item 42, outside the item catalogue"},
        BadRecipe{"ProductAmountZero",
                  [](CraftingSlot& r, GameObject&) { r.craftedItemAmount = 0; },
                  "it makes 0 units"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
