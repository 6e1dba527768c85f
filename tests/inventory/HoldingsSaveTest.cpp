// What the player holds, across a restart: every cell comes back, each change
// is in the store by the end of its frame, and damaged records are mended
// without losing an item.
#include "inventory/InventoryFixture.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// build() is registered as scene 1, so each restart makes a new set of objects while the store
// carries on; what comes back can only have been read from it. Slots and managers looked up
// through the members after a restart are the new ones, and an Item pointer taken before it must
// not be used again.
class HoldingsSaveTest : public InventoryFixture {
protected:
    void SetUp() override {
        scene.registerScene(1, [this](engine::Scene&) { build(); });
        restart();
    }
    // The culture is set through a free function, so its value outlives the fixture; setting it
    // back keeps a change from reaching the next test.
    void TearDown() override { engine::text::setCulture("en-US"); }

    // A restart from what the store holds now: scene 1 built anew.
    void restart() {
        // Emptied before the load, so that it lists just the items made since. Items the save
        // brings back are never entered here, so totals() does not count them.
        made.clear();
        scene.loadNow(1);
        step();
        // The drags and clicks aim at cells on this screen; a test that wants it hidden turns it
        // off itself.
        screen->setActive(true);
    }

    // Every cell that holds something, as "cell=id x amount @ wear".
    std::string held() const {
        std::string out;
        // The order of allSlots() is fixed, so two texts can be compared as they are. Five wood in
        // the first hand cell give "Hand0=1 x5 @0 ", and the space at the end belongs to the text.
        for (Slot* s : allSlots()) {
            if (const Item* i = Slot::ItemIn(s->gameObject())) {
                out += s->gameObject().name() + "=" + std::to_string(i->itemID) + " x" +
                       std::to_string(i->amountInStack) + " @" + engine::text::formatFloat(i->hp) +
                       " ";
            }
        }
        return out;
    }
    Item* in(Slot* s) const { return Slot::ItemIn(s->gameObject()); }
    // Takes two frames, press and release, so the selection is settled when the caller goes on.
    void select(Slot* s) { click(centre(s)); }
};

TEST_F(HoldingsSaveTest, EveryCellComesBackAfterARestartWithTheBackpackOpen) {
    // Two hand cells are open from the start and open_slots adds to them, so 1 makes hand[2]
    // usable for the axe below. The restart is needed for the new count to be read.
    store.setInt("open_slots", 1);
    restart();
    put(hand[0], kWood, 7);
    // Neither zero nor the full 50, and with a fraction: a tool restored as new or with its wear
    // cut to a whole number would show.
    put(hand[2], kAxe)->hp = 31.5f;
    put(listSlots[3], kBerry, 4);
    put(equip["head"], kHelmet);
    put(equip["body"], kVest);
    put(equip["backpack"], kBackpack);
    dragTo(centre(block), centre(block)); // a release applies the equipment
    // The worn backpack opens two cells, so index 1 is the last open one. It has to be applied
    // first, or this cell would still be closed.
    put(backpackSlots[1], kStone, 3);
    save->SaveInventory();
    // Taken as text now, because the cells it reads are replaced by the restart.
    const std::string before = held();

    restart();
    EXPECT_EQ(held(), before);
    EXPECT_EQ(inv->backPack_slots, 2) << "the worn backpack opens its cells again";
    EXPECT_TRUE(backpackSlots[1]->gameObject().activeSelf());
    EXPECT_FALSE(covers[1]->activeSelf());
    EXPECT_TRUE(covers[2]->activeSelf());
    // Helmet 10 plus vest 20.
    EXPECT_EQ(player->armor_head + player->armor_body, 30) << "worn armour counts from the start";
    // A record is itemID/amount/wear. Index 3 is the fourth entry of head, body, pants, backpack,
    // so this is the worn backpack: kind 8, one piece, wear 0.
    EXPECT_EQ(store.getText("equipSlots_3"), "8/1/0");
    EXPECT_EQ(store.getText("backpackSlots_1"), "2/3/0");
    EXPECT_EQ(store.getText("bagSlots_3"), "3/4/0");

    // The death restart empties them all, the hand slots with them.
    player->but_die();
    step();
    step();
    EXPECT_EQ(held(), "");
    // One key from each group of cells: an emptied cell has no record at all, not a record of
    // nothing.
    for (const char* key : {"handSlots_0", "bagSlots_3", "backpackSlots_1", "equipSlots_3"}) {
        EXPECT_FALSE(store.hasKey(key)) << key;
    }
}

TEST_F(HoldingsSaveTest, EachChangeIsStoredInTheFrameItHappens) {
    // After the action and the end of its frame, a restart must find exactly
    // what is held and the progress it paid.
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The actions reach hand and listSlots through the fixture when they run, not when the table
    // is made, so they find the new cells although each case ends in a restart.
    const Case cases[] = {
        {"sell", [&] { hotbar->number = 0, hotbar->SellObj(); }},
        {"eat from the hotbar", [&] { press(engine::Key::Digit2); }},
        {"eat with the use button", [&] { select(hand[1]), drag->Equip(); }},
        {"use a tool", [&] { select(listSlots[0]), drag->Equip(); }},
        {"move by drag", [&] { dragTo(hand[0], listSlots[5]); }},
        {"merge by drag", [&] { dragTo(listSlots[1], hand[0]); }},
        {"throw away",
         [&] {
             // The pointer goes over the filled hand cell first; the key then throws away what
             // lies under it.
             scripted.next(engine::InputEvent::mouseMove(centre(hand[0])));
             press(engine::Key::Q);
         }},
        {"delete", [&] { select(listSlots[1]), drag->DeleteItem(); }},
        {"take",
         [&] {
             // In front of the camera, which sits at the origin and looks along +Z.
             // syncTransforms() brings the new collider to that place in the physics world before
             // the key is handled.
             loose(kStone, 2, {0.f, 0.f, 1.5f});
             physicsWorld.syncTransforms();
             press(engine::Key::E);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The restart of the previous case brought its holdings back, so the cells are emptied
        // before the same start is laid out again.
        for (Slot* s : allSlots()) {
            if (Item* i = in(s)) {
                scene.destroy(&i->gameObject());
            }
        }
        // A destroyed item is still in its cell until the frame is over; putting a new one in
        // before that would set it behind the old.
        step();
        player->progress = 0.f;
        put(hand[0], kWood, 5);
        put(hand[1], kBerry, 2);
        put(listSlots[0], kAxe);
        put(listSlots[1], kWood, 3);
        // The start is stored on purpose: if the action did not save by itself, the restart would
        // bring this state back and differ from what is held.
        save->SaveInventory();
        step();

        c.act();
        step(); // the frame's end
        const std::string now = held();
        // Selling pays into progress, so the price and the loss of the stack have to reach the
        // store together.
        const float progress = player->progress;
        restart();
        EXPECT_EQ(held(), now);
        EXPECT_FLOAT_EQ(player->progress, progress);
    }
}

TEST_F(HoldingsSaveTest, DamagedRecordsAreMendedAndNothingIsLost) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> records;
        // Hand cells opened beyond the first two, from 0 to 3. With 0 the records of cells 2 to 4
        // have to find another place.
        int openSlots;
        const char* held;   // after the restart
        const char* logged; // a log line names it
        const char* stored; // a key that holds a record now, or null
        const char* gone;   // a key that holds nothing now, or null
    };
    // The largest int, where adding even one would overflow, so it tests the upper bound harder
    // than a count of 4.
    const int huge = std::numeric_limits<int>::max();
    // In the first case the axe's maxStackSize is 1, so 1000 pieces become 1 and the wear of 50
    // stays. An item whose cell is locked, closed or of the wrong type moves to the first free
    // open hand cell, and to the list when the hands are full.
    const Case cases[] = {
        {"a stack larger than the kind allows",
         {{"handSlots_1", "4/1000/50"}},
         0,
         "Hand1=4 x1 @50 ",
         "handSlots_1",
         "handSlots_1",
         nullptr},
        {"a record with extra fields is dropped",
         {{"handSlots_0", "1/5/0/7"}},
         0,
         "",
         "handSlots_0",
         nullptr,
         "handSlots_0"},
        {"an item in a locked hand cell",
         {{"handSlots_4", "1/5/0"}},
         0,
         "Hand0=1 x5 @0 ",
         "handSlots_4",
         "handSlots_0",
         "handSlots_4"},
        {"an unlocked cell keeps it",
         {{"handSlots_4", "1/5/0"}},
         3,
         "Hand4=1 x5 @0 ",
         nullptr,
         "handSlots_4",
         nullptr},
        {"a vest in the head slot",
         {{"equipSlots_0", "7/1/0"}},
         0,
         "Hand0=7 x1 @0 ",
         "equipSlots_0",
         "handSlots_0",
         "equipSlots_0"},
        {"a backpack cell with no backpack worn",
         {{"backpackSlots_0", "2/3/0"}},
         0,
         "Hand0=2 x3 @0 ",
         "backpackSlots_0",
         "handSlots_0",
         "backpackSlots_0"},
        {"a closed backpack cell",
         {{"equipSlots_3", "8/1/0"}, {"backpackSlots_3", "2/3/0"}},
         0,
         "Hand0=2 x3 @0 Equip_backpack=8 x1 @0 ",
         "backpackSlots_3",
         "handSlots_0",
         "backpackSlots_3"},
        {"full hands: the bag takes it",
         {{"handSlots_0", "1/1/0"}, {"handSlots_1", "1/2/0"}, {"handSlots_2", "3/1/0"}},
         0,
         "Hand0=1 x1 @0 Hand1=1 x2 @0 List0=3 x1 @0 ",
         "handSlots_2",
         "bagSlots_0",
         "handSlots_2"},
        {"an open-slot count past its range",
         {{"handSlots_4", "1/5/0"}},
         huge,
         "Hand4=1 x5 @0 ",
         "open_slots",
         "handSlots_4",
         nullptr},
        {"a negative open-slot count",
         {{"handSlots_2", "1/5/0"}},
         -5,
         "Hand0=1 x5 @0 ",
         "open_slots",
         "handSlots_0",
         "handSlots_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mending can write to keys the case never named, so whole groups are cleared. Twelve
        // indices cover the largest one, the nine bag cells: six list, two tool, one covered.
        for (const char* prefix : {"handSlots_", "bagSlots_", "backpackSlots_", "equipSlots_"}) {
            for (int i = 0; i < 12; ++i) {
                store.deleteKey(prefix + std::to_string(i));
            }
        }
        for (const auto& [key, record] : c.records) {
            store.setText(key, record);
        }
        store.setInt("open_slots", c.openSlots);
        // Otherwise a line logged by an earlier case could pass for this one.
        log.clear();
        restart();
        EXPECT_EQ(held(), c.held);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // The count is mended in the store as well: -5 becomes 0 and the largest int becomes 3.
        EXPECT_EQ(store.getInt("open_slots"), std::clamp(c.openSlots, 0, 3));
        // No save is called here, so the restart itself must have written the new place; the next
        // one then finds nothing left to mend.
        if (c.stored) {
            EXPECT_TRUE(store.hasKey(c.stored)) << c.stored << ": stored where it is now";
        }
        if (c.gone) {
            EXPECT_FALSE(store.hasKey(c.gone)) << c.gone << ": no longer names its old cell";
        }
    }
}

TEST_F(HoldingsSaveTest, WhatIsThrownAwayLiesWhereItFellAcrossARestartUntilTaken) {
    put(hand[0], kWood, 5);
    // With the wood on record in the hand, a throw that failed to store the change would bring it
    // back after the restart.
    save->SaveInventory();
    scripted.next(engine::InputEvent::mouseMove(centre(hand[0])));
    press(engine::Key::Q);
    step();
    ASSERT_EQ(save->looseItems.size(), 1u);
    // A copy, since the item itself does not survive the restart.
    const glm::vec3 at = save->looseItems[0]->transform().position();

    restart();
    EXPECT_EQ(held(), "") << "gone from the hands";
    ASSERT_EQ(save->looseItems.size(), 1u) << "but lying in the world";
    Item* wood = save->looseItems[0].get();
    EXPECT_EQ(wood->itemID, kWood.id);
    EXPECT_EQ(wood->amountInStack, 5);
    EXPECT_TRUE(wood->gameObject().activeInHierarchy());
    EXPECT_LT(glm::length(wood->transform().position() - at), 1e-4f);

    // With no cell held open for it, the wood goes to the first free hand cell. It must leave
    // looseItems as well, or the next restart would have it twice.
    inv->AddItem(wood, nullptr); // taken again
    step();
    EXPECT_TRUE(save->looseItems.empty());
    restart();
    EXPECT_EQ(held(), "Hand0=1 x5 @0 ");
    EXPECT_TRUE(save->looseItems.empty()) << "not lying there a second time";
}

TEST_F(HoldingsSaveTest, AToolThatLeavesItsHandCellLeavesTheHand) {
    // button_slot() does nothing while the screen is shown, so the axe is chosen with it hidden.
    screen->setActive(false);
    Item* axe = put(hand[0], kAxe);
    hotbar->button_slot(0);
    ASSERT_EQ(player->selectHotbar.get(), axe);
    ASSERT_TRUE(hotbar->unstaticItems[0]->activeSelf());

    hotbar->button_slot(1); // an empty cell chosen: the tool stays the one in use
    EXPECT_EQ(player->selectHotbar.get(), axe);
    // Choosing the empty cell hid the axe's model; choosing the axe again shows it, so the last
    // check sees a real change.
    hotbar->button_slot(0);

    screen->setActive(true);
    dragTo(hand[0], listSlots[2]);
    EXPECT_EQ(in(listSlots[2]), axe);
    EXPECT_FALSE(player->selectHotbar) << "nothing in the hand wears on the next swing";
    EXPECT_FALSE(hotbar->unstaticItems[0]->activeSelf()) << "its model left the hand";
}

} // namespace
