/*
 * Plays the inventory through a scene made by build() and checks where items land, how stacks are
 * counted and spent, which slots are open and which messages show. A test sets up stacks or
 * counters directly, calls the inventory or presses a key, then compares the slots, the panels and
 * the stored values. Frame ends matter: checks made before step() pin what must already hold
 * within the frame, while destroyed objects are gone only after it. The take tests add colliders,
 * which have to be synced to the physics world before they can be aimed at.
 */
#include "InventoryFixture.h"

namespace {

class InventoryTest : public InventoryFixture {
protected:
    void SetUp() override {
        build();
        step();
    }
    // Fills the usable hand slots with one wood each.
    void fillHand() {
        for (int k = 0; k < Inventory::kHandSlots; ++k) {
            // Locked slots stay empty: with open_slots at 0 two slots are usable, so this places
            // two stacks and leaves the last three bare.
            if (inv->HandSlotUsable(k)) {
                put(hand[static_cast<std::size_t>(k)], kWood);
            }
        }
    }
    // Compares the object itself, not its kind or amount, so a merged or copied stack would not
    // pass as the original.
    bool holds(Slot* s, const Item* i) const { return Slot::ItemIn(s->gameObject()) == i; }
};

TEST_F(InventoryTest, StartHidesTheScreenAndPreparesTheSlots) {
    EXPECT_EQ(Inventory::instance.get(), inv);
    EXPECT_FALSE(screen->activeSelf());
    Slot* s = hand[0];
    EXPECT_EQ(s->defaultSprite, "slot_empty");
    EXPECT_EQ(s->typeSprite, "slot_back");
    ASSERT_TRUE(s->hp);
    // The bar component must sit on the very object hp_bar names, because the slot shows and hides
    // the bar through that object.
    EXPECT_EQ(&s->hp->gameObject(), s->hp_bar.get());
    ASSERT_TRUE(s->amountText);
    EXPECT_EQ(s->amountText->gameObject().name(), "Hand0_Count");
    // The same key opens and closes the screen, so it is pressed twice to see both directions.
    press(engine::Key::Tab);
    EXPECT_TRUE(screen->activeSelf());
    press(engine::Key::Tab);
    EXPECT_FALSE(screen->activeSelf());
}

TEST_F(InventoryTest, NewItemsTakeTheFirstFreeUsableHandSlotAndNeverMerge) {
    Item* a = loose(kWood, 3);
    Item* b = loose(kWood, 4);
    inv->AddItem(a, nullptr);
    inv->AddItem(b, nullptr); // the same frame: the first slot must already read taken
    EXPECT_TRUE(holds(hand[0], a));
    EXPECT_TRUE(holds(hand[1], b));
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(a->amountInStack, 3);
    EXPECT_EQ(b->amountInStack, 4);
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 7) << "counted in the frame they were taken";
    // The string has one entry per hand slot, written as id/amount, with a dash for an empty slot.
    // Here that is 3 units of kind 1, 4 units of kind 1 and three empty slots.
    EXPECT_EQ(storedHand(), "1/3 1/4 - - -") << "each pick-up saves the hand slots";

    // A slot emptied earlier in the frame is not reused before the frame
    // ends, and nothing lands behind the stack that is going away.
    engine::scene().destroy(&a->gameObject());
    // Opens the third hand slot. The first still reads as taken while its stack is only marked for
    // destruction, and the second holds b, so the third is where c can go.
    inv->open_slots = 1;
    Item* c = loose(kStone);
    inv->AddItem(c, nullptr);
    EXPECT_TRUE(holds(hand[2], c));
    // Ending the frame really removes the first stack, which makes hand slot 0 the first free one
    // again for d.
    step();
    Item* d = loose(kStone);
    inv->AddItem(d, nullptr);
    EXPECT_TRUE(holds(hand[0], d));
}

TEST_F(InventoryTest, FullHandsReportByHowManySlotsAreUnlocked) {
    struct Case {
        int openSlots;
        int usable;
        bool panel, text;
    };
    // Two slots are usable from the start and each unlock adds one, so usable is openSlots + 2.
    // While a slot can still be unlocked the panel shows; at five usable slots the text message
    // takes its place.
    const Case cases[] = {
        {0, 2, true, false}, {1, 3, true, false}, {2, 4, true, false}, {3, 5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open_slots " << c.openSlots);
        // Messages stay up once shown, so those of the previous case are cleared by hand.
        // Otherwise the checks below could pass on a leftover panel.
        for (auto& e : errors->errors) {
            e->setActive(false);
        }
        errors->customTextError->text = "";
        for (Slot* s : hand) {
            if (Item* i = Slot::ItemIn(s->gameObject())) {
                engine::scene().destroy(&i->gameObject());
            }
        }
        // Destroyed stacks keep their slots until the frame ends. Without this step the refill
        // below would find the hand still full.
        step();
        inv->open_slots = c.openSlots;
        // New items do not merge, so this many single pieces fill exactly the usable slots. With
        // open_slots 1, three pieces take slots 0 to 2, and slots 3 and 4 must stay empty.
        for (int k = 0; k < c.usable; ++k) {
            inv->AddItem(loose(kWood), nullptr);
        }
        step();
        for (int k = 0; k < Inventory::kHandSlots; ++k) {
            EXPECT_EQ(hand[static_cast<std::size_t>(k)]->slotsItem != nullptr, k < c.usable)
                << "hand slot " << k;
        }
        // Filling the last free slot is still a success, so no message may show before the extra
        // item comes.
        EXPECT_FALSE(errors->errors[0]->activeSelf());
        // The odd position makes a move visible: a refused item must stay exactly where it lay.
        Item* extra = loose(kStone, 1, {1.f, 2.f, 3.f});
        inv->AddItem(extra, nullptr);
        EXPECT_EQ(extra->gameObject().parent(), nullptr) << "the item stays in the world";
        EXPECT_TRUE(extra->gameObject().activeSelf());
        EXPECT_EQ(extra->gameObject().transform().position(), glm::vec3(1.f, 2.f, 3.f));
        EXPECT_EQ(errors->errors[0]->activeSelf(), c.panel);
        EXPECT_EQ(errors->errors[4]->activeSelf(), c.text);
        // An empty text in the panel cases shows that the two messages exclude each other.
        EXPECT_EQ(errors->customTextError->text, c.text ? "You haven't enough free slots" : "");
    }
}

TEST_F(InventoryTest, DropOntoAStackFillsItAndPlacesTheRestLikeANewItem) {
    // 10 onto 60 of at most 64: 64 stay, the other 6 take the first free hand slot.
    Item* target = put(hand[0], kWood, 60);
    Item* dragged = loose(kWood, 10);
    inv->AddItem(dragged, target);
    EXPECT_EQ(target->amountInStack, 64);
    EXPECT_EQ(dragged->amountInStack, 6);
    EXPECT_TRUE(holds(hand[1], dragged));
    step();
    // The total is unchanged by the split: 64 in the first slot and 6 in the second make 70.
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 70);

    // 3 onto 60: 63, and the dragged object is gone.
    target->amountInStack = 60;
    Item* small = loose(kWood, 3);
    // The reference reads as empty once its object is gone, which the raw pointer cannot tell. The
    // pointer is used up to the step, the reference after it.
    engine::Ref<Item> smallRef = small;
    inv->AddItem(small, target);
    EXPECT_EQ(target->amountInStack, 63);
    // The absorbed object is only marked here and still exists until the frame ends, so reading it
    // is allowed.
    EXPECT_TRUE(small->gameObject().destroyPending());
    step();
    EXPECT_FALSE(smallRef);
    EXPECT_FALSE(Slot::ItemIn(hand[2]->gameObject())) << "the absorbed stack took no slot";

    // Another kind is not stacked onto; with both open hand slots taken it
    // stays in the world and the full-hand panel shows.
    Item* stone = loose(kStone, 5);
    inv->AddItem(stone, target);
    EXPECT_EQ(target->amountInStack, 63);
    EXPECT_EQ(stone->amountInStack, 5);
    EXPECT_EQ(stone->gameObject().parent(), nullptr);
    EXPECT_TRUE(errors->errors[0]->activeSelf());
}

TEST_F(InventoryTest, CountingAndConsumingByKind) {
    // The amounts are spread over the hand and the list because both count as possessions: 3 + 4
    // gives 7.
    put(hand[0], kWood, 3);
    Item* second = put(listSlots[0], kWood, 4);
    put(listSlots[1], kStone, 9);
    put(equip["head"], kWood, 50); // equipment slots are not possessions
    step();
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 7);
    // A kind that nobody holds counts as 0 and is no error.
    EXPECT_EQ(inv->GetItemAmount(99), 0);

    // Asking for zero units must leave the stacks alone, including the first one it would reach.
    inv->RemoveItemAmount(kWood.id, 0);
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 7);

    // The hand is spent before the list: 3 units come from the hand slot, which empties it, and
    // the other 2 from the list stack, leaving 4 - 2 = 2.
    inv->RemoveItemAmount(kWood.id, 5);
    EXPECT_TRUE(Slot::ItemIn(hand[0]->gameObject()) == nullptr) << "the stack of 3 is spent";
    EXPECT_EQ(second->amountInStack, 2);
    // The spent stack no longer counts, even before the frame ends; a second
    // consumption in the same frame cannot spend it again.
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 2);
    inv->RemoveItemAmount(kWood.id, 1);
    EXPECT_EQ(second->amountInStack, 1);

    inv->RemoveItemAmount(kWood.id, 40); // more than there is: everything, silently
    step();
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 0);
    // Taking everything of one kind must stop at that kind, and the worn wood in the equipment
    // slot is not spent either.
    EXPECT_EQ(inv->GetItemAmount(kStone.id), 9);
    EXPECT_TRUE(Slot::ItemIn(equip["head"]->gameObject()));
}

TEST_F(InventoryTest, FreeSlotsCountTheListAndTheOpenBackpackSlots) {
    EXPECT_EQ(inv->CheckFreeSlots(), kListSlots);
    put(listSlots[2], kStone);
    put(hand[0], kStone); // hand slots are not counted
    inv->backPack_slots = 3;
    put(backpackSlots[1], kWood);
    put(backpackSlots[3], kWood); // closed: not counted either way
    step();
    // One list slot holds the stone. Of the open backpack slots 0 to 2 only slot 1 is filled,
    // which adds two free ones.
    EXPECT_EQ(inv->CheckFreeSlots(), kListSlots - 1 + 2);
    inv->backPack_slots = 99; // more than there are slots
    // The count stops at the slots that exist. Slot 3 is open now but filled, so it adds nothing.
    // The + 2 depends on kBackpackSlots and on slots 1 and 3 being the filled ones, so a change to
    // either changes this number.
    EXPECT_EQ(inv->CheckFreeSlots(), kListSlots - 1 + 2);
}

TEST_F(InventoryTest, BackpackSlotsOpenAndCloseWithTheirCovers) {
    inv->backPack_slots = 2;
    inv->OpenSlotBackpack();
    for (int i = 0; i < kBackpackSlots; ++i) {
        SCOPED_TRACE(i);
        // A slot and its cover are opposites: with 2 open, slots 0 and 1 show without covers and
        // the rest show covers alone.
        EXPECT_EQ(backpackSlots[static_cast<std::size_t>(i)]->gameObject().activeSelf(), i < 2);
        EXPECT_EQ(covers[static_cast<std::size_t>(i)]->activeSelf(), i >= 2);
    }
    // Going back to zero checks that the call also closes slots it opened before.
    inv->backPack_slots = 0;
    inv->OpenSlotBackpack();
    EXPECT_FALSE(backpackSlots[0]->gameObject().activeSelf());
    EXPECT_TRUE(covers[0]->activeSelf());
}

TEST_F(InventoryTest, EachRewardUnlocksOneMoreHandSlotUpToFive) {
    EXPECT_TRUE(unlock->activeSelf());
    // The two starting slots are filled first, so the slot each reward opens is the single free
    // one and the next item has to land in it.
    fillHand();
    step();
    EXPECT_EQ(inv->CheckFreeSlots(), kListSlots);
    for (int reward = 1; reward <= 3; ++reward) {
        SCOPED_TRACE(reward);
        inv->RewardSlots();
        EXPECT_EQ(store.getInt("open_slots"), reward);
        // Reward n opens the slot with index n + 1: the first opens slot 2 and leaves 3 locked.
        // After the third, index 5 is asked about, and it must be refused because there is no such
        // slot.
        EXPECT_TRUE(inv->HandSlotUsable(reward + 1));
        EXPECT_FALSE(inv->HandSlotUsable(reward + 2));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(inv->closePanel[static_cast<std::size_t>(i)]->activeSelf(), i < reward);
            EXPECT_EQ(inv->openSlots[static_cast<std::size_t>(i)]->activeSelf(), i < reward);
        }
        Item* taken = loose(kStone);
        inv->AddItem(taken, nullptr);
        EXPECT_TRUE(holds(hand[static_cast<std::size_t>(reward + 1)], taken));
        EXPECT_TRUE(unlock->activeSelf()) << "hidden only from the next frame on";
        // The unlock control follows the new count at the next frame. It stays after rewards 1 and
        // 2 and goes after reward 3, when nothing is left to unlock.
        step();
        EXPECT_EQ(unlock->activeSelf(), reward < 3);
    }
    inv->RewardSlots();
    EXPECT_EQ(store.getInt("open_slots"), 3) << "there is no sixth hand slot";
    inv->RewardOpenSlots();
    EXPECT_EQ(store.getInt("open_slots"), 3) << "asking for a video grants nothing";
}

TEST_F(InventoryTest, UnlockedSlotsShowAgainAfterARestart) {
    // Stored before the scene is built anew, so the panels checked below can come only from the
    // saved value, as no reward is granted in this test.
    store.setInt("open_slots", 2);
    scene.registerScene(1, [this](engine::Scene&) { build(); });
    scene.loadNow(1);
    step();
    // A saved count of 2 covers panel indices 0 and 1 and leaves index 2 hidden.
    EXPECT_TRUE(inv->closePanel[1]->activeSelf());
    EXPECT_FALSE(inv->closePanel[2]->activeSelf());
}

TEST_F(InventoryTest, MessagesShowTheirPanelsAndTheLastTextWins) {
    errors->ErrorCoins();
    errors->ErrorSyringes();
    EXPECT_TRUE(errors->errors[2]->activeSelf());
    EXPECT_TRUE(errors->errors[3]->activeSelf());
    EXPECT_FALSE(errors->errors[1]->activeSelf());
    // Two custom messages in a row share one text field, so the second replaces the first and does
    // not queue behind it.
    errors->ErrorCustom("You don't have enough resources for crafting");
    errors->ErrorCustom("You cannot remove an item while crafting");
    EXPECT_EQ(errors->customTextError->text, "You cannot remove an item while crafting");
    EXPECT_TRUE(errors->errors[4]->activeSelf());
    EXPECT_FALSE(errors->errors[0]->activeSelf());

    // A scene with too few panels is told about, not crashed on.
    errors->errors.resize(2);
    errors->ErrorSyringes();
    EXPECT_TRUE(log.contains("no message panel 3"));
}

// The take action and the pick-up key, through the physics world.
class TakeTest : public InventoryTest {
protected:
    // Places a box with the given tag straight ahead. The box is 0.2 deep, so at z 3 its near face
    // is at 2.9, well inside the reach.
    GameObject* tagged(const char* name, const char* tag, float z) {
        GameObject* o = scene.createObject(name);
        o->setTag(tag);
        o->transform().localPosition = {0.f, 0.f, z};
        o->addComponent<engine::BoxCollider>()->size = glm::vec3(0.2f);
        physicsWorld.syncTransforms();
        return o;
    }
    // A loose item whose collider's near face is nearFace units ahead.
    Item* lying(float nearFace) {
        // The item's collider starts 0.2 in front of its position, so a near face at 1.9 needs the
        // item at 2.1.
        Item* i = loose(kWood, 1, {0.f, 0.f, nearFace + 0.2f});
        physicsWorld.syncTransforms();
        return i;
    }
};

// The key and the on-screen take control reach alike, whatever the scene
// gives as the key's distance: the aim offers taking out to six units.
TEST_F(TakeTest, TheTakeActionAndThePickUpKeyBothReachSixUnits) {
    // Deliberately shorter than the reach. If this field limited the key, the cases at 2.1 and 5.9
    // would fail by key.
    inv->distance = 2.f;
    struct Case {
        float nearFace;
        bool byTake, byKey;
    };
    const Case cases[] = {
        {1.9f, true, true}, {2.1f, true, true}, {5.9f, true, true}, {6.1f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item at " << c.nearFace);
        // Each route gets an item of its own, since the first one would already have carried a
        // shared item away.
        for (bool byKey : {false, true}) {
            Item* i = lying(c.nearFace);
            if (byKey) {
                press(engine::Key::E);
            } else {
                inv->button_take();
            }
            // A taken item hangs under its slot, whereas a loose one has no parent.
            const bool taken = i->gameObject().parent() != nullptr;
            EXPECT_EQ(taken, byKey ? c.byKey : c.byTake) << (byKey ? "key" : "take");
            engine::scene().destroy(&i->gameObject());
            step();
        }
    }
}

TEST_F(TakeTest, TheTakeActionSellsAtRecyclingPointsAndMarksDoors) {
    GameObject* door = tagged("Door", "Door", 3.f);
    inv->button_take();
    EXPECT_TRUE(inv->Action);
    // The door has to leave the scene and the physics world before the next take, or the aim would
    // still meet it.
    scene.destroy(door);
    step();
    physicsWorld.syncTransforms();
    inv->button_take(); // nothing in front
    EXPECT_FALSE(inv->Action);

    // Set by hand so that the check after the sale can show it being cleared.
    inv->Action = true;
    GameObject* point = tagged("Recycling", "Recycle", 3.f);
    Item* axe = put(hand[0], kAxe);
    // The hotbar number chooses what is sold, and 0 points at the axe in the first hand slot.
    hotbar->number = 0;
    inv->button_take();
    EXPECT_FALSE(inv->Action) << "any other take clears the door request";
    EXPECT_EQ(store.getFloat("player_progress"), 10.f);
    EXPECT_TRUE(axe->gameObject().destroyPending());
    scene.destroy(point);
    step();

    GameObject* rock = tagged("Rock", "Untagged", 3.f);
    inv->Action = true;
    inv->button_take();
    EXPECT_FALSE(inv->Action);
    scene.destroy(rock);
}

TEST_F(TakeTest, TakingAnItemMovesTheTutorialFromStepTwoOnly) {
    struct Case {
        int from;
        bool handFull;
        bool byKey;
        int to;
    };
    // The step moves only from 2 to 3, and only if the item was really taken. With a full hand the
    // item stays behind and the step remains 2, by either route.
    const Case cases[] = {{2, false, false, 3}, {3, false, false, 3}, {1, false, false, 1},
                          {2, true, false, 2},  {2, false, true, 3},  {2, true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.from << (c.handFull ? ", hand full" : "")
                                        << (c.byKey ? ", by key" : ""));
        // The item taken in the previous case still lies in the hand and would use up one of its
        // two open slots.
        for (Slot* s : hand) {
            if (Item* i = Slot::ItemIn(s->gameObject())) {
                scene.destroy(&i->gameObject());
            }
        }
        step();
        if (c.handFull) {
            fillHand();
        }
        store.setInt("TutorialID", c.from);
        Item* i = lying(3.f);
        if (c.byKey) {
            press(engine::Key::E);
        } else {
            inv->button_take();
        }
        EXPECT_EQ(store.getInt("TutorialID"), c.to);
        // This must hold in the full-hand cases too, where the stacks came from put() and nothing
        // was picked up.
        EXPECT_EQ(storedHand(), heldHand());
        scene.destroy(&i->gameObject());
        step();
    }
}

} // namespace
