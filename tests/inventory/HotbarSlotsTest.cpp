/*
 * Checks what choosing, using and selling from the hotbar does to the player, the held models and
 * the stored records. A test fills hand slots with put(), then calls the hotbar directly or sends
 * a scripted key, which is handled when the next frame runs. Results are read from the player's
 * fields, from the active flags of models and focus frames, and from the store, which tells a
 * saved change from one that is merely held. One frame has to run after build(), because the
 * hotbar takes up its models when it starts. Buttons choose a slot only while the inventory screen
 * is hidden; keys work either way.
 */
#include "InventoryFixture.h"

namespace {

class HotbarSlotsTest : public InventoryFixture {
protected:
    void SetUp() override {
        build();
        step();
    }
    // The index is the same as Kind::equipmentIndex: 0 for the axe, 1 for the torch.
    GameObject* model(int i) const { return HotbarSlots::items[static_cast<std::size_t>(i)].get(); }
    // Counts the frames instead of looking at one, so that an old frame left on beside the new one
    // is noticed.
    int shownFrames() const {
        int n = 0;
        for (auto& f : hotbar->focusFrame) {
            n += f->activeSelf() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(HotbarSlotsTest, StartAdoptsTheScenesHeldModels) {
    // The fixture empties this static list before each test, so exactly two entries means none is
    // left from before. It is asserted because model(0) indexes into the list.
    ASSERT_EQ(HotbarSlots::items.size(), 2u);
    EXPECT_EQ(model(0)->name(), "AxeModel");
    EXPECT_EQ(HotbarSlots::instance.get(), hotbar);
}

TEST_F(HotbarSlotsTest, AToolIsHeldAndItsValuesStayWhenAnEmptySlotIsChosen) {
    Item* axe = put(hand[1], kAxe);
    put(hand[3], kTorch);
    // Keys count from 1 and slots from 0, so Digit2 chooses hand[1].
    press(engine::Key::Digit2);
    EXPECT_EQ(hotbar->number, 1);
    EXPECT_EQ(shownFrames(), 1);
    EXPECT_TRUE(hotbar->focusFrame[1]->activeSelf());
    EXPECT_TRUE(model(0)->activeSelf());
    EXPECT_FALSE(model(1)->activeSelf());
    EXPECT_EQ(player->selectHotbar.get(), axe);
    EXPECT_EQ(player->damage, 25.f);
    // Twice the axe's damage of 25, as describe() sets it.
    EXPECT_EQ(player->damage_enemy, 50.f);
    EXPECT_EQ(player->Equipment_Anim.get(), animators[0]);

    // A held object changes the hand, not the damage.
    Item* torch = Slot::ItemIn(hand[3]->gameObject());
    // The torch's own damage is 0, so a value still at 25 shows that it was not taken over.
    hotbar->button_slot(3);
    EXPECT_FALSE(model(0)->activeSelf());
    EXPECT_TRUE(model(1)->activeSelf());
    EXPECT_EQ(player->selectHotbar.get(), torch);
    EXPECT_EQ(player->damage, 25.f);
    EXPECT_EQ(player->Equipment_Anim.get(), animators[0]);

    // An empty slot hides the models; the last tool stays in force.
    hotbar->button_slot(4);
    EXPECT_FALSE(model(0)->activeSelf());
    EXPECT_FALSE(model(1)->activeSelf());
    EXPECT_EQ(player->selectHotbar.get(), torch);
    EXPECT_EQ(player->damage, 25.f);
    EXPECT_EQ(player->damage_enemy, 50.f);

    // A number beyond the hotbar only clears the frames.
    hotbar->number = 9;
    hotbar->Equip();
    EXPECT_EQ(shownFrames(), 0);
}

TEST_F(HotbarSlotsTest, ChoosingFoodEatsOneUnit) {
    Item* berries = put(hand[0], kBerry, 1);
    // Shown by hand, so that eating has a model to hide.
    model(0)->setActive(true);
    player->hp = 40.f;
    player->food = 10.f;
    player->water = 0.f;
    // Puts "3/1" on record first; the empty record below is then the work of eating, not of a slot
    // that was never stored.
    save->SaveInventory();
    hotbar->button_slot(0);
    EXPECT_EQ(storedHand(), "- - - - -") << "an eaten unit never comes back after a restart";
    // 40 + 5 health, 10 + 20 food and 0 + 7.5 water, written to the store in the same call.
    EXPECT_FLOAT_EQ(store.getFloat("player_hp"), 45.f);
    EXPECT_FLOAT_EQ(store.getFloat("player_food"), 30.f);
    EXPECT_FLOAT_EQ(store.getFloat("player_water"), 7.5f);
    EXPECT_TRUE(berries->gameObject().destroyPending());
    EXPECT_FALSE(model(0)->activeSelf());
    // Twice in the frame it is eaten: a spent stack is not eaten again.
    hotbar->button_slot(0);
    EXPECT_FLOAT_EQ(store.getFloat("player_hp"), 45.f);
    step();
    EXPECT_FALSE(hand[0]->slotsItem);

    // With more than one unit the stack stays: 3 becomes 2, and the record follows.
    Item* more = put(hand[1], kBerry, 3);
    press(engine::Key::Digit2);
    EXPECT_EQ(more->amountInStack, 2);
    EXPECT_FALSE(more->gameObject().destroyPending());
    EXPECT_EQ(storedHand(), "- 3/2 - - -");
}

TEST_F(HotbarSlotsTest, SellingPaysThePriceAndSavesAtOnceAndAgainAfterTheDelay) {
    struct Case {
        const Kind* kind; // null: the chosen slot is empty
        float progress;
    };
    // The empty slot pays nothing but still hides the models and starts the delayed save, so it
    // goes through the same checks as a sale.
    const Case cases[] = {{&kAxe, 10.f}, {nullptr, 0.f}, {&kStone, 3.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind ? c.kind->id : 0);
        player->progress = 0.f;
        Item* sold = c.kind ? put(hand[2], *c.kind) : nullptr;
        save->SaveInventory();
        // Set directly rather than through button_slot(), so that SellObj() is the one call that
        // acts on the slot.
        hotbar->number = 2;
        model(0)->setActive(true);
        model(1)->setActive(true);
        hotbar->SellObj();
        EXPECT_FLOAT_EQ(store.getFloat("player_progress"), c.progress);
        EXPECT_FALSE(model(0)->activeSelf());
        EXPECT_FALSE(model(1)->activeSelf());
        if (sold) {
            EXPECT_TRUE(sold->gameObject().destroyPending());
        }
        // Stored in the same frame as the price: a kill in between must not
        // bring the sold stack back.
        EXPECT_EQ(storedHand(), "- - - - -");
        EXPECT_TRUE(hotbar->save);
        // Two frames of 0.2 s each: the wait stands at 0.2 after the first and at 0.4 after the
        // second, which is past 0.3.
        step(1, 0.2f);
        EXPECT_TRUE(hotbar->save) << "0.2 s: the delayed save still waits";
        step(1, 0.2f);
        EXPECT_FALSE(hotbar->save) << "past 0.3 s: saved again";
        // The counter starts again from zero, so the next sale waits its full time.
        EXPECT_EQ(hotbar->sec, 0.f);
        EXPECT_EQ(storedHand(), "- - - - -");
    }
}

TEST_F(HotbarSlotsTest, PauseAndQuitFlushAPendingDelayedSave) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "pause");
        put(hand[0], kStone, 2);
        hotbar->number = 0;
        hotbar->SellObj();
        ASSERT_TRUE(hotbar->save);
        // Neither branch runs a frame first, so the save has to happen within the call itself.
        quit ? rt.quit() : rt.setPaused(true);
        EXPECT_FALSE(hotbar->save) << "nothing is left waiting for a frame that may not come";
        rt.setPaused(false);
        step();
    }
}

TEST_F(HotbarSlotsTest, TakingUpTheAxeOrTheSecondSlotMovesTheTutorialByButtonOrKey) {
    // The axe lies in the second hand slot, a berry in the first.
    struct Case {
        int step;
        int slot;
        bool byKey;
        bool screenShown;
        int after;
    };
    // Slot 1 moves step 7 to 8 and step 14 to 15, by button or key. The berry in slot 0 moves
    // neither, step 8 stays where it is, and a button pressed with the screen shown does nothing.
    const Case cases[] = {
        {7, 1, false, false, 8},   {7, 1, true, false, 8},    {7, 0, false, false, 7},
        {7, 0, true, false, 7},    {14, 1, false, false, 15}, {14, 1, true, false, 15},
        {14, 0, false, false, 14}, {8, 1, false, false, 8},   {7, 1, false, true, 7},
        {14, 1, false, true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", slot " << c.slot
                                        << (c.byKey ? " by key" : " by button")
                                        << (c.screenShown ? ", screen shown" : ""));
        for (Slot* s : {hand[0], hand[1]}) {
            if (Item* i = Slot::ItemIn(s->gameObject())) {
                scene.destroy(&i->gameObject());
            }
        }
        // Lets the old items go before the slots are filled again.
        step();
        put(hand[0], kBerry, 3);
        put(hand[1], kAxe);
        log.clear();
        store.setInt("TutorialID", c.step);
        screen->setActive(c.screenShown);
        // An empty slot that no case chooses: a button that was refused leaves the 4 standing.
        hotbar->number = 4;
        if (c.byKey) {
            press(c.slot == 0 ? engine::Key::Digit1 : engine::Key::Digit2);
        } else {
            hotbar->button_slot(c.slot);
        }
        EXPECT_EQ(store.getInt("TutorialID"), c.after);
        EXPECT_EQ(hotbar->number, c.screenShown && !c.byKey ? 4 : c.slot);
        // The line is expected for the move from 7 to 8 and must be absent in the other cases,
        // which is why the log is cleared each time.
        EXPECT_EQ(log.contains("Работает вроде"), c.step == 7 && c.after == 8);
    }
}

TEST_F(HotbarSlotsTest, KeysWorkWithTheScreenShown) {
    put(hand[4], kAxe);
    screen->setActive(true);
    press(engine::Key::Digit5);
    EXPECT_EQ(hotbar->number, 4);
    EXPECT_TRUE(model(0)->activeSelf());
    // Slots end at index 4. The number is still taken over as 7, and no focus frame is left on.
    press(engine::Key::Digit8);
    EXPECT_EQ(hotbar->number, 7) << "a number without a slot";
    EXPECT_EQ(shownFrames(), 0);
}

} // namespace
