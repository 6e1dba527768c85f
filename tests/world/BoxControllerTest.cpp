// Loot storage in the store and the box panel over it: numbers handed out
// lowest first, contents written once and read back into the panel, take
// all into the free cells, and the emptied box gone with its storage.
#include "LootFixture.h"
#include "world/EnemyController.h"

namespace {

// Works on the store's keys for a storage N: lootbox_id_N_have marks the number as taken,
// lootbox_id_N_spawn marks its contents as drawn, and lootbox_id_N_boxSlots_K holds one record. A
// record reads item id, count and hp, so "2/1/0" is one piece of item 2 with hp 0.
class BoxControllerTest : public LootFixture {
protected:
    // A box whose storage holds the given records in slots 0, 1, ...
    BoxWithLoot* stocked(const std::vector<std::string>& records) {
        // The dropped box brings its own storage number, and the records are written under that
        // number, which is why the drop comes first.
        BoxWithLoot* b = drop(0);
        for (std::size_t k = 0; k < records.size(); ++k) {
            storeSlot(b->id_box, static_cast<int>(k), records[k]);
        }
        // Marks the contents as already drawn, so that opening the box shows the given records.
        store.setInt("lootbox_id_" + std::to_string(b->id_box) + "_spawn", 1);
        return b;
    }
    // The first error panel carries the message that no free cell is left.
    bool freeSlotMessageShown() const { return errorPanels[0]->activeSelf(); }
};

TEST_F(BoxControllerTest, StorageNumbersAreHandedOutLowestFirstAndFreedByDestroy) {
    load();
    for (int n : {0, 1, 3}) {
        store.setInt("lootbox_id_" + std::to_string(n) + "_have", 1);
    }
    // Asking for a number also claims it by setting its _have key. With 0, 1 and 3 taken the first
    // call gives 2, and the second has to skip both 2 and 3 and gives 4.
    EXPECT_EQ(BoxController::GetIDLootBox(), 2);
    EXPECT_EQ(BoxController::GetIDLootBox(), 4);
    EXPECT_TRUE(store.hasKey("lootbox_id_2_have"));

    std::vector<engine::Ref<Item>> items;
    items.emplace_back(catalogue[2]->getComponent<Item>());
    items.emplace_back(nullptr); // a template gone from the scene takes no slot
    items.emplace_back(catalogue[kToolId]->getComponent<Item>());
    // The hp is read from the template when the loot is written, so setting it after the item was
    // put in the list still shows in the record.
    catalogue[kToolId]->getComponent<Item>()->hp = 12.5f;
    {
        // German number text uses a decimal comma, so 12.5 is stored as "12,5". The block limits
        // the culture to the write, and the checks run under the usual one.
        ScopedCulture german("de-DE");
        BoxController::SpawnLootToBox(2, items);
    }
    EXPECT_EQ(text("lootbox_id_2_boxSlots_0"), "2/1/0");
    EXPECT_EQ(text("lootbox_id_2_boxSlots_1"), "4/1/12,5") << "the culture's own float text";
    // The null item leaves no gap: the tool behind it took slot 1, so nothing was written to slot
    // 2.
    EXPECT_FALSE(store.hasKey("lootbox_id_2_boxSlots_2"));
    EXPECT_TRUE(BoxController::haveSpawn(2));
    EXPECT_TRUE(BoxController::HoldsItems(2));
    EXPECT_FALSE(BoxController::HoldsItems(3));

    // Written far behind the two used slots, so that a delete which stops at the first empty slot
    // would leave it behind and HoldsItems would still answer true.
    storeSlot(2, 19, "1/1/0"); // the last slot a storage has
    BoxController::DeleteLootInBox(2);
    EXPECT_FALSE(BoxController::HoldsItems(2));
    EXPECT_FALSE(BoxController::haveSpawn(2));
    EXPECT_TRUE(store.hasKey("lootbox_id_2_have")) << "emptied, still taken";
    // Deleting the contents keeps the _have key. Numbers 0 to 4 are therefore still taken, and the
    // next free one is 5.
    EXPECT_EQ(BoxController::GetIDLootBox(), 5);

    BoxController::DestroyLootBox(2);
    EXPECT_FALSE(store.hasKey("lootbox_id_2_have"));
    EXPECT_EQ(BoxController::GetIDLootBox(), 2) << "a destroyed number is handed out again";
}

// One row of the take-all table. The box holds "1/1", "2/2" and "3/3", and cells must have an
// entry for every bag and backpack cell, with "" for an empty one.
struct TakeAllCase {
    const char* name;
    int takenBags;                  // bag cells already holding something
    int backpackOpen;               // unlocked backpack cells
    std::vector<std::string> cells; // bag 0..2 then backpack 0..1 afterwards
    int leftInBox;
};

class TakeAll : public BoxControllerTest, public ::testing::WithParamInterface<TakeAllCase> {};

// Items go into the bag first and then into the unlocked backpack cells. In LockedBackpack one bag
// cell and one backpack cell are free, so items 1 and 2 move and item 3 stays in the box.
TEST_P(TakeAll, FillsTheFreeCellsInOrderAndLeavesWhatDoesNotFitInTheBox) {
    const TakeAllCase& c = GetParam();
    load();
    inventory->backPack_slots = c.backpackOpen;
    for (int i = 0; i < c.takenBags; ++i) {
        putIn(bags[static_cast<std::size_t>(i)], 9);
    }
    BoxWithLoot* b = stocked({"1/1/0", "2/2/0", "3/3/0"});
    const int id = b->id_box;
    b->OpenBox();
    panel->ButTakeAll();
    // Joined in the same order as the cells column, bag before backpack, so that one index serves
    // both lists.
    std::vector<engine::GameObject*> all = bags;
    all.insert(all.end(), backpack.begin(), backpack.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(inCell(all[i]), c.cells[i]) << "cell " << i;
    }
    EXPECT_EQ(panelItems(), c.leftInBox);
    EXPECT_EQ(freeSlotMessageShown(), c.leftInBox > 0);
    // Looks at the first bag cell that was free, which now holds item 1. The key names a bag slot,
    // so a row must leave at least one of the three bag cells free. The saved text has the hp
    // added: "1/1" becomes "1/1/0".
    EXPECT_EQ(text("bagSlots_" + std::to_string(c.takenBags)),
              c.cells[static_cast<std::size_t>(c.takenBags)] + "/0")
        << "the inventory is saved";
    if (c.leftInBox > 0) {
        // What stays behind keeps its slot number; item 3 is not moved up to slot 0.
        EXPECT_EQ(text(BoxController::SlotKey(true, id, 2)), "3/3/0") << "kept in the box";
        EXPECT_FALSE(text(BoxController::SlotKey(true, id, 0)).has_value());
        EXPECT_TRUE(boxPanel->activeSelf());
    } else {
        EXPECT_FALSE(BoxController::HoldsItems(id));
        EXPECT_FALSE(store.hasKey("lootbox_id_" + std::to_string(id) + "_have"))
            << "the emptied box's storage is destroyed";
        // Read before the step, while the box object still exists. The step then removes it, and
        // its entry in the map's loot list reads "null".
        EXPECT_TRUE(b->gameObject().destroyPending());
        EXPECT_FALSE(boxPanel->activeSelf());
        step();
        EXPECT_EQ(text("map0_loots_0"), "null");
    }
}

// The row's name becomes part of the test's name, and GoogleTest accepts only letters and digits
// there and wants each name to be unique.
INSTANTIATE_TEST_SUITE_P(
    Inventory, TakeAll,
    ::testing::Values(TakeAllCase{"ExactlyThree", 0, 0, {"1/1", "2/2", "3/3", "", ""}, 0},
                      TakeAllCase{"BagThenBackpack", 2, 2, {"9/1", "9/1", "1/1", "2/2", "3/3"}, 0},
                      TakeAllCase{"LockedBackpack", 2, 1, {"9/1", "9/1", "1/1", "2/2", ""}, 1},
                      TakeAllCase{"OnlyTwo", 1, 0, {"9/1", "1/1", "2/2", "", ""}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxControllerTest, ClosingAnEmptyLootBoxRemovesItAndItsStorage) {
    load();
    BoxWithLoot* b = drop(0);
    // No slot records are written, so the box is one whose contents were drawn and are gone, not
    // one that still waits for its draw.
    store.setInt("lootbox_id_" + std::to_string(b->id_box) + "_spawn", 1); // drawn, all taken
    b->OpenBox();
    EXPECT_EQ(panelItems(), 0);
    panel->ClearBoxPanel();
    EXPECT_TRUE(b->gameObject().destroyPending());
    EXPECT_FALSE(store.hasKey("lootbox_id_" + std::to_string(b->id_box) + "_have"));
    EXPECT_EQ(text("map0_loots_0"), "null") << "the list is saved in the same frame";
    step();
    // Loads the game again from the store, to show that the removal was saved and the box does not
    // come back.
    restart();
    EXPECT_TRUE(boxes().empty());
}

TEST_F(BoxControllerTest, ASaveNeverErasesContentsThePanelDoesNotShow) {
    load();
    BoxWithLoot* a = stocked({"1/1/0", "2/1/0"});
    a->OpenBox();
    panel->ClearBoxPanel();
    step();
    // The closed panel has no items left in it. Writing its empty slots back would wipe both
    // records, so a save has to do nothing while no box is shown.
    panel->SaveBoxLoot(); // a drag released after the panel was closed
    EXPECT_EQ(text(BoxController::SlotKey(true, a->id_box, 0)), "1/1/0");
    EXPECT_EQ(text(BoxController::SlotKey(true, a->id_box, 1)), "2/1/0");

    // Shown, but hidden behind another panel's close: still nothing erased.
    a->OpenBox();
    boxPanel->setActive(false);
    // Slot 0 of the panel is now empty, so a save that went by the slots alone would erase the
    // first record. The hidden panel has to stop it.
    Slot::ItemIn(*panelSlots[0])->gameObject().setParent(bags[0]);
    panel->SaveBoxLoot();
    EXPECT_EQ(text(BoxController::SlotKey(true, a->id_box, 0)), "1/1/0");
}

TEST_F(BoxControllerTest, EveryReleaseSavesThePanelAndTheLastItemOutClosesTheBox) {
    load();
    BoxWithLoot* b = stocked({"1/1/0", "2/1/0"});
    // Copied because the box object is destroyed by the second drag, while the keys are still
    // checked after that.
    const int id = b->id_box;
    b->OpenBox();
    // A press, what a drag out of the panel leaves behind, the release.
    auto drag = [this](int k, engine::GameObject* to) {
        scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
        step();
        Slot::ItemIn(*panelSlots[static_cast<std::size_t>(k)])->gameObject().setParent(to);
        scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
        step();
    };
    // Item 2 is still in the box, so only the record of slot 0 goes and the box stays.
    drag(0, bags[0]);
    EXPECT_FALSE(text(BoxController::SlotKey(true, id, 0)).has_value());
    EXPECT_FALSE(b->gameObject().destroyPending());

    drag(1, bags[1]);
    EXPECT_FALSE(store.hasKey("lootbox_id_" + std::to_string(id) + "_have"));
    EXPECT_TRUE(boxes().empty()) << "the box is gone from the world";
    EXPECT_FALSE(boxPanel->activeSelf());
    EXPECT_TRUE(equipPanel->activeSelf());
    EXPECT_TRUE(screen->activeSelf()) << "the inventory stays open";
}

TEST_F(BoxControllerTest, ClosingTheInventoryPutsTheBoxBackInItsStorage) {
    load();
    BoxWithLoot* b = stocked({"1/1/0", "2/1/0", "3/1/0"});
    b->OpenBox();
    // Since no button is released, no release saves this move. Closing has to write the panel to
    // the storage itself, and has to do so before it empties the slots.
    Slot::ItemIn(*panelSlots[1])->gameObject().setParent(bags[0]); // not yet released
    scripted.next(engine::InputEvent::keyDown(engine::Key::Tab));
    step();
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(panelItems(), 0) << "the panel is emptied";
    EXPECT_FALSE(boxPanel->activeSelf());
    EXPECT_TRUE(equipPanel->activeSelf());
    EXPECT_EQ(text(BoxController::SlotKey(true, b->id_box, 0)), "1/1/0");
    EXPECT_FALSE(text(BoxController::SlotKey(true, b->id_box, 1)).has_value());
    // The third record stays at slot 2 although slot 1 is now free: a save writes each item under
    // its own slot.
    EXPECT_EQ(text(BoxController::SlotKey(true, b->id_box, 2)), "3/1/0");
    EXPECT_FALSE(b->gameObject().destroyPending());
}

TEST_F(BoxControllerTest, ADeadEnemysLootIsTakenByTheTakeActionThroughThePanel) {
    load();
    engine::GameObject* body = target(scene, "RoadAnt", "Enemy", 3.f);
    EnemyController* enemy = body->addComponent<EnemyController>();
    enemy->lootDrop = {catalogue[1]->getComponent<Item>(), catalogue[2]->getComponent<Item>()};
    enemy->countLootinBox = 2;
    inventory->button_take();
    EXPECT_FALSE(boxPanel->activeSelf()) << "a living enemy is not looted";

    enemy->hp = 0.f;
    // The enemy notices its hp of 0 in this frame and claims a storage number, so id_box is read
    // only afterwards.
    step(); // it dies and leaves its loot in a storage of its own
    const int id = enemy->id_box;
    ASSERT_TRUE(BoxController::HoldsItems(id));
    inventory->button_take();
    EXPECT_TRUE(boxPanel->activeSelf());
    EXPECT_TRUE(panel->lootBox);
    EXPECT_EQ(panel->idBox, id);
    EXPECT_EQ(panelItems(), 2);

    panel->ButTakeAll();
    step();
    EXPECT_NE(inCell(bags[0]), "");
    EXPECT_NE(inCell(bags[1]), "");
    EXPECT_FALSE(BoxController::HoldsItems(id));
    // Unlike a loot box, whose storage goes with its last item, a looted body keeps its number
    // while it lies there, so nobody else is given it.
    EXPECT_TRUE(store.hasKey("lootbox_id_" + std::to_string(id) + "_have"))
        << "the number stays taken until the body's own removal";
    EXPECT_FALSE(body->destroyPending()) << "the body lies there until then";
    inventory->button_take();
    EXPECT_FALSE(boxPanel->activeSelf()) << "nothing left to take";

    // Removed while its panel is open: nothing is saved back.
    enemy->lootDrop.clear();
    // Puts a record straight into the emptied storage, so that the take action has something to
    // open the panel for.
    storeSlot(id, 0, "3/1/0");
    inventory->button_take();
    ASSERT_TRUE(boxPanel->activeSelf());
    scene.destroy(body);
    // Body and storage go while the panel still shows the item. If the panel saved itself on
    // closing, the record would come back under a number that is free again.
    BoxController::DestroyLootBox(id);
    step(2);
    EXPECT_FALSE(boxPanel->activeSelf());
    EXPECT_FALSE(BoxController::HoldsItems(id));
}

// Records 1 to 7 are bad in turn: an unknown item, a zero count, a negative count, an id that is
// no number, a missing field, an empty text and an hp with a decimal comma. Record 8 has too large
// a count, and 0 and 9 are good.
TEST_F(BoxControllerTest, BadSlotRecordsAreSkippedWithALogLine) {
    load();
    BoxWithLoot* b = stocked(
        {"1/1/0", "42/1/0", "2/0/0", "2/-3/0", "x/1/0", "2/1", "", "3/1/1,5", "3/200/0", "2/1/0"});
    b->OpenBox();
    EXPECT_EQ(inPanel(0), "1/1");
    // A bad record leaves its own slot empty and does not shift the later ones, so items 8 and 9
    // still appear at their own places.
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(inPanel(k), "") << "record " << k;
    }
    EXPECT_EQ(inPanel(8), "3/64") << "held to the kind's largest stack";
    EXPECT_EQ(inPanel(9), "2/1");
    // The first 12 characters are "lootbox_id_" and one digit of the number, enough to pick out
    // the lines about this storage. That fits as long as the number has a single digit.
    EXPECT_EQ(log.count(BoxController::SlotKey(true, b->id_box, 0).substr(0, 12)), 8)
        << "seven skipped, one held to its stack";
    EXPECT_TRUE(log.contains("names an item outside the catalogue"));
    EXPECT_TRUE(log.contains("holds an empty stack"));
}

TEST_F(BoxControllerTest, LootModeOpensTheVideoSlotsAndKeepsTheLockedRowShut) {
    load();
    drop(0)->OpenBox();
    EXPECT_EQ(panel->countVideoSlots, 6);
    EXPECT_EQ(panel->countCloseSlots, 0);
    // kPanelSlots is 10, as the limit of 11 in the clamp test shows, so this covers slots 5 to 10:
    // the six video slots counted above.
    for (int k = 5; k < kPanelSlots + 1; ++k) {
        EXPECT_TRUE(panelSlots[static_cast<std::size_t>(k)]->activeSelf()) << k;
    }
    EXPECT_FALSE(panel->backgroundVidoSlots[0]->activeSelf());
    EXPECT_FALSE(panel->backgroundVidoSlots[1]->child(4)->activeSelf());
    EXPECT_FALSE(panelSlots.back()->activeSelf()) << "the locked row";
    EXPECT_TRUE(panel->backgroundCloseSlots[0]->child(3)->activeSelf()) << "its lock";

    // Storage-box mode reads its counts: none open.
    panel->ClearBoxPanel();
    // The first argument picks storage-box mode. There is no box in the world behind it, hence the
    // null, and its slots depend on saved counts that this test never sets.
    panel->OpenBox(false, 3, nullptr);
    EXPECT_TRUE(panel->backgroundVidoSlots[0]->activeSelf());
    EXPECT_FALSE(panelSlots[5]->activeSelf());
    EXPECT_TRUE(panel->backgroundVidoSlots[1]->child(4)->activeSelf());
}

TEST_F(BoxControllerTest, ABoxWithMorePicksThanThePanelHoldsIsClampedAtLoad) {
    load();
    BoxWithLoot* b = drop(1);
    // The clamp is checked after one frame, before the box is opened, so a bad count is already
    // corrected by the time contents are drawn.
    step();
    EXPECT_EQ(b->countLootinBox, kPanelSlots + 1) << "all but the locked row";
    EXPECT_TRUE(log.contains("countLootinBox 40 is above 11"));
    b->OpenBox();
    EXPECT_EQ(panelItems(), kPanelSlots + 1);
    // Slot 11 is the first one past the limit and belongs to the locked row, so nothing may be put
    // there.
    EXPECT_EQ(inPanel(kPanelSlots + 1), "");
}

} // namespace
