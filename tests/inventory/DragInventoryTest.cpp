/*
 * Drives the inventory screen with scripted mouse and key events and checks where items end up and
 * what armour, labels and saved hand slots show afterwards. A test fills slots with put, then
 * makes a gesture through dragTo, click or press, or queues the events frame by frame when
 * something has to happen between press and release. A release that is not refused also applies
 * the equipment, so gear put straight into a slot has no effect before one. Destroyed items stay
 * until their frame ends, which is why clean-up is followed by a step. Comparing totals before and
 * after shows that moves neither create nor lose units.
 */
#include "InventoryFixture.h"

#include "engine/text/records.h"

namespace {

class DragInventoryTest : public InventoryFixture {
protected:
    void SetUp() override { buildOpen(); }

    // Null when the slot is empty, which lets the tests use the result as a yes-or-no check too.
    Item* in(Slot* s) const { return Slot::ItemIn(s->gameObject()); }
    // Wears the backpack and opens its slots, as a release would.
    void wearBackpack() {
        put(equip["backpack"], kBackpack);
        dragTo(centre(block), centre(block)); // any release applies the equipment
        // The backpack opens two slots, indexes 0 and 1. A failed ASSERT leaves this helper but
        // not the calling test, which would go on with the slots closed.
        ASSERT_EQ(inv->backPack_slots, 2);
    }
};

// The drag handler must take no input while its screen is inactive; the empty curSlot shows that
// the press was not even recorded.
TEST_F(DragInventoryTest, NothingHappensWhileTheScreenIsHidden) {
    Item* wood = put(hand[0], kWood, 5);
    screen->setActive(false);
    dragTo(hand[0], hand[1]);
    EXPECT_EQ(in(hand[0]), wood);
    EXPECT_FALSE(drag->curSlot);
}

TEST_F(DragInventoryTest, DropsMoveSwapOrMerge) {
    struct Case {
        const char* what;
        Kind draggedKind;
        int draggedAmount;
        Kind targetKind; // id 0: the target is empty
        int targetAmount;
        // afterwards
        int sourceAmount; // 0: the source is empty
        // Checked only when sourceAmount is not 0; for an emptied source it is just a filler.
        int sourceKind;
        int targetAfter;
        int targetKindAfter;
        int firstFreeHand; // units that went to the first free hand slot
    };
    const Kind none{};
    // A stack holds 64. Dropping 3 on 60 gives 63 and empties the source; dropping 10 on 60 moves
    // 4 to reach 64 and sends the remaining 6 to the first free hand slot. A full target has no
    // room at all, so the two stacks change places instead.
    const Case cases[] = {
        {"onto an empty slot", kWood, 5, none, 0, 0, 0, 5, kWood.id, 0},
        {"onto another kind", kWood, 5, kBerry, 2, 2, kBerry.id, 5, kWood.id, 0},
        {"onto a full stack of its kind", kWood, 5, kWood, 64, 64, kWood.id, 5, kWood.id, 0},
        {"onto a stack with room", kWood, 3, kWood, 60, 0, 0, 63, kWood.id, 0},
        {"onto a stack with less room", kWood, 10, kWood, 60, 0, 0, 64, kWood.id, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both slots are in the list, so the hands stay empty and hand slot 0 is free to receive a
        // rest.
        Slot* source = listSlots[1];
        Slot* target = listSlots[3];
        Item* dragged = put(source, c.draggedKind, c.draggedAmount);
        if (c.targetKind.id != 0) {
            put(target, c.targetKind, c.targetAmount);
        }
        const auto before = totals();
        dragTo(source, target);
        EXPECT_EQ(totals(), before);
        ASSERT_EQ(in(target) != nullptr, true);
        EXPECT_EQ(in(target)->amountInStack, c.targetAfter);
        EXPECT_EQ(in(target)->itemID, c.targetKindAfter);
        if (c.sourceAmount == 0) {
            EXPECT_FALSE(in(source));
        } else {
            ASSERT_TRUE(in(source));
            EXPECT_EQ(in(source)->amountInStack, c.sourceAmount);
            EXPECT_EQ(in(source)->itemID, c.sourceKind);
        }
        if (c.firstFreeHand > 0) {
            ASSERT_TRUE(in(hand[0]));
            // The rest must be the same object that was dragged, reduced in amount, and not a new
            // stack made from a copy.
            EXPECT_EQ(in(hand[0]), dragged) << "the rest stays the dragged stack";
            EXPECT_EQ(in(hand[0])->amountInStack, c.firstFreeHand);
        } else {
            EXPECT_FALSE(in(hand[0]));
        }
        for (Slot* s : allSlots()) {
            // A slot has a fixed number of children of its own and room for one item; a higher
            // count means two items ended up in the same slot.
            EXPECT_LE(s->gameObject().childCount(), Slot::kFixedChildren + 1)
                << s->gameObject().name();
            if (Item* i = in(s)) {
                scene.destroy(&i->gameObject());
            }
        }
        // Lets the destroyed items really leave their slots, or the next case would find its
        // source and target still occupied.
        step();
    }
}

// The stone takes the second open hand slot and the remaining ones are locked. Of the 10 wood, 4
// fill the stack to 64 and the other 6 have nowhere to go but their old slot.
TEST_F(DragInventoryTest, ARestWithNoFreeHandSlotGoesBackWhereItCameFrom) {
    put(hand[0], kWood, 60);
    put(hand[1], kStone, 1);
    Item* dragged = put(listSlots[0], kWood, 10);
    const auto before = totals();
    dragTo(listSlots[0], hand[0]);
    EXPECT_EQ(in(hand[0])->amountInStack, 64);
    EXPECT_EQ(in(listSlots[0]), dragged);
    EXPECT_EQ(dragged->amountInStack, 6);
    // An item lying in a slot keeps its object inactive, so the one that came back must be
    // switched off again after the drag.
    EXPECT_FALSE(dragged->gameObject().activeSelf());
    EXPECT_TRUE(errors->errors[0]->activeSelf()) << "the free-slot message";
    EXPECT_EQ(totals(), before);
}

TEST_F(DragInventoryTest, ADropOntoAStackSpentThisFrameLeavesTheItemWhereItWas) {
    Item* berry = put(hand[1], kBerry, 1);
    Item* wood = put(listSlots[0], kWood, 5);
    // The gesture is written out frame by frame instead of using dragTo, because the target has to
    // be destroyed between the move and the release.
    scripted.next(engine::InputEvent::mouseMove(centre(listSlots[0])));
    scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
    step();
    scripted.next(engine::InputEvent::mouseMove(centre(hand[1])));
    step();
    // The berry is now marked for destruction but still sits in the slot when the release is
    // handled. Merging or swapping with it would tie the wood to an object that is about to go.
    scene.destroy(&berry->gameObject()); // eaten in the frame of the release
    scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
    step();
    EXPECT_EQ(in(listSlots[0]), wood);
    // Just the slot's own children are left: the berry is gone and the wood was not added next to
    // it.
    EXPECT_EQ(hand[1]->gameObject().childCount(), Slot::kFixedChildren);
    EXPECT_EQ(storedHand(), heldHand());
    dragTo(listSlots[0], hand[1]);
    EXPECT_EQ(in(hand[1]), wood) << "free from the next frame on";
}

TEST_F(DragInventoryTest, EquipmentSlotsTakeOnlyTheirOwnType) {
    Item* helmet = put(listSlots[0], kHelmet);
    // Clearing the label turns it into a detector, since applying the equipment would write a new
    // total into it.
    armorLabel->text = ""; // the start applied the (empty) equipment once
    dragTo(listSlots[0], equip["body"]);
    EXPECT_EQ(in(listSlots[0]), helmet) << "refused";
    EXPECT_EQ(player->armor_head, 0);
    EXPECT_EQ(armorLabel->text, "") << "a refused drop applies no equipment";

    // Put directly into its slot, the vest does not count yet; the helmet's drop below applies
    // both, giving 10 + 20 = 30%.
    put(equip["body"], kVest);
    dragTo(listSlots[0], equip["head"]);
    EXPECT_EQ(in(equip["head"]), helmet);
    EXPECT_EQ(player->armor_head, 10);
    EXPECT_EQ(player->armor_body, 20);
    EXPECT_EQ(armorLabel->text, "30%") << "the total as of this release";

    // Onto an occupied slot of the right type: a swap, even of the same kind.
    Item* second = put(listSlots[2], kHelmet);
    // A different armour value tells the second helmet from the first, so the player's figure
    // shows which one is worn.
    second->armor = 15;
    helmet->maxStackSize = second->maxStackSize = 5; // room to stack, were it not equipment
    dragTo(listSlots[2], equip["head"]);
    EXPECT_EQ(in(equip["head"]), second);
    EXPECT_EQ(in(listSlots[2]), helmet);
    EXPECT_EQ(player->armor_head, 15);

    // Out of the equipment slot onto an item of another kind: the swap would
    // put the stone on the head, so it is refused.
    Item* stone = put(listSlots[4], kStone, 3);
    // A swap has to be legal for both items: the helmet may go into the list, but the stone may
    // not take its place on the head.
    dragTo(equip["head"], listSlots[4]);
    EXPECT_EQ(in(equip["head"]), second);
    EXPECT_EQ(in(listSlots[4]), stone);
    EXPECT_EQ(player->armor_head, 15);
    // Onto another helmet (a full stack of one) it swaps.
    helmet->maxStackSize = second->maxStackSize = 1;
    dragTo(equip["head"], listSlots[2]);
    EXPECT_EQ(in(equip["head"]), helmet);
    EXPECT_EQ(in(listSlots[2]), second);
    EXPECT_EQ(player->armor_head, 10);

    // Emptied: its worn models hide and its armour goes.
    dragTo(equip["body"], listSlots[5]);
    // Taking off the vest leaves the first helmet's 10 as the whole total, which the label must
    // show after this same release.
    EXPECT_EQ(player->armor_body, 0);
    EXPECT_FALSE(equip["body"]->gameObject().getComponent<EquipmentSlot>()->items[0]->activeSelf());
    EXPECT_EQ(armorLabel->text, "10%");
}

TEST_F(DragInventoryTest, ABackpackThatHoldsItemsCannotBeMovedNorDroppedOn) {
    wearBackpack();
    // The backpack opens two slots, so index 1 is the last open one and index 2 the first that
    // stays closed.
    EXPECT_TRUE(backpackSlots[1]->gameObject().activeSelf());
    EXPECT_FALSE(backpackSlots[2]->gameObject().activeSelf());
    Item* kept = put(backpackSlots[1], kStone, 2);
    // A second backpack would fit the slot by type, so what refuses it below is the stone in the
    // worn one, whose slot would otherwise be swapped away.
    Item* other = put(listSlots[0], kBackpack);

    dragTo(equip["backpack"], listSlots[3]); // as the source
    EXPECT_TRUE(in(equip["backpack"]));
    EXPECT_FALSE(in(listSlots[3]));
    dragTo(listSlots[0], equip["backpack"]); // as the target
    EXPECT_EQ(in(listSlots[0]), other);
    EXPECT_EQ(inv->backPack_slots, 2);

    // Emptied, it comes off, and its slots close at that release.
    dragTo(backpackSlots[1], listSlots[4]);
    EXPECT_EQ(in(listSlots[4]), kept);
    dragTo(equip["backpack"], listSlots[3]);
    EXPECT_TRUE(in(listSlots[3]));
    EXPECT_EQ(inv->backPack_slots, 0);
    EXPECT_FALSE(backpackSlots[0]->gameObject().activeSelf());
    // Closing works both ways: the slot object goes inactive and the cover over it appears.
    EXPECT_TRUE(covers[0]->activeSelf());
}

TEST_F(DragInventoryTest, ABackpackCannotGoIntoItsOwnSlots) {
    wearBackpack();
    Item* pack = in(equip["backpack"]);
    // The worn backpack is empty here, so the rule about held items does not apply. Were the drop
    // allowed, the backpack would end up inside a slot that exists only while it is worn.
    dragTo(equip["backpack"], backpackSlots[0]);
    EXPECT_EQ(in(equip["backpack"]), pack);
    EXPECT_FALSE(in(backpackSlots[0]));
    // The next press is judged on its own, not by where the last one began.
    Item* stone = put(backpackSlots[0], kStone);
    dragTo(backpackSlots[0], listSlots[1]);
    EXPECT_EQ(in(listSlots[1]), stone);
}

TEST_F(DragInventoryTest, BlockersOutsideSlotsAndTheSameSlotLeaveEverythingInPlace) {
    Item* wood = put(listSlots[0], kWood, 4);
    // Three releases that must change nothing: on a blocker, on a point outside the slots, and on
    // the slot where the drag began. The last must not merge the stack with itself.
    for (glm::vec2 to : {centre(blockedSlot), glm::vec2(1800.f, 1000.f), centre(listSlots[0])}) {
        SCOPED_TRACE(testing::Message() << to.x << "," << to.y);
        dragTo(centre(listSlots[0]), to);
        EXPECT_EQ(in(listSlots[0]), wood);
        EXPECT_FALSE(in(blockedSlot));
        EXPECT_TRUE(scroll->enabled()) << "scrolling is back on after every release";
    }
}

TEST_F(DragInventoryTest, ADraggedItemFollowsThePointerAndTheListHoldsStill) {
    put(listSlots[0], kWood, 4);
    const glm::vec2 from = centre(listSlots[0]);
    scripted.next(engine::InputEvent::mouseMove(from));
    scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
    step();
    // Scrolling stops at the press and not at the first movement, so the list cannot shift under
    // the pointer in between.
    EXPECT_FALSE(scroll->enabled());
    // Downwards, the way the list could scroll.
    scripted.next(engine::InputEvent::mouseMove({900.f, 160.f}));
    step();
    EXPECT_EQ(follow->sprite, "icon_1");
    EXPECT_EQ(follow->color, glm::vec4(1.f));
    // The icon takes the pointer's exact position, with no offset from where inside the slot it
    // was picked up.
    EXPECT_EQ(follow->gameObject().getComponent<engine::RectTransform>()->position(),
              glm::vec2(900.f, 160.f));
    EXPECT_EQ(centre(listSlots[0]), from) << "the list did not scroll";
    scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
    step();
    // The icon is checked after one more frame beyond the release, by which time it must be both
    // without a sprite and fully transparent.
    step();
    EXPECT_EQ(follow->sprite, "");
    EXPECT_EQ(follow->color, glm::vec4(0.f));
    EXPECT_TRUE(scroll->enabled());

    // A stack that goes away during the drag does not leave the list stuck.
    Item* gone = put(listSlots[1], kStone);
    scripted.next(engine::InputEvent::mouseMove(centre(listSlots[1])));
    scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
    step();
    ASSERT_FALSE(scroll->enabled());
    // The dragged stack vanishes with the button still down, so the release finds nothing to place
    // and must still turn scrolling back on.
    scene.destroy(&gone->gameObject());
    step();
    scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
    step();
    EXPECT_TRUE(scroll->enabled());
}

TEST_F(DragInventoryTest, SelectionFrameAndButtonsFollowTheSelectedItem) {
    put(listSlots[0], kWood, 4);
    put(listSlots[1], kBerry, 1);
    // With nothing selected, a frame has to pass before both buttons are seen to be hidden.
    step();
    EXPECT_FALSE(deleteButton->activeSelf());
    EXPECT_FALSE(useButton->activeSelf());
    click(centre(listSlots[0]));
    step();
    // Child 0 of a slot is its selection frame; it must move along with the selection and not stay
    // lit on the old slot.
    EXPECT_TRUE(listSlots[0]->gameObject().child(0)->activeSelf());
    EXPECT_TRUE(deleteButton->activeSelf());
    EXPECT_FALSE(useButton->activeSelf()) << "plain resources have no use";
    click(centre(listSlots[1]));
    step();
    EXPECT_FALSE(listSlots[0]->gameObject().child(0)->activeSelf());
    EXPECT_TRUE(listSlots[1]->gameObject().child(0)->activeSelf());
    EXPECT_TRUE(useButton->activeSelf());
    click(centre(block)); // a blocker selects nothing and keeps the selection
    EXPECT_EQ(drag->selectSlot.get(), &listSlots[1]->gameObject());
}

TEST_F(DragInventoryTest, TheSelectedItemShowsItsNameAndDescription) {
    // The two labels are created and assigned by this test alone; they start without text, which
    // the first case relies on.
    drag->itemName = element("Name", screen, {1500.f, 700.f}, {300.f, 40.f}, false)
                         ->addComponent<engine::Text>();
    drag->itemDescription = element("About", screen, {1500.f, 650.f}, {300.f, 40.f}, false)
                                ->addComponent<engine::Text>();
    Item* wood = put(listSlots[0], kWood, 4);
    wood->name_item = "Twig";
    wood->discription = "A dry twig.";
    Item* berry = put(hand[1], kBerry);
    berry->name_item = "Berry";
    berry->discription = "A ripe berry.";
    struct Case {
        const char* what;
        glm::vec2 at;
        const char *name, *description;
    };
    // The order matters: the first case needs a state before any click, and the last one shows
    // that choosing an empty slot clears the text left by the berry.
    const Case cases[] = {
        {"nothing selected yet", {-100.f, -100.f}, "", ""},
        {"a bag slot", centre(listSlots[0]), "Twig", "A dry twig."},
        {"a hand slot", centre(hand[1]), "Berry", "A ripe berry."},
        {"an empty slot", centre(listSlots[2]), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative position marks the case that must not click.
        if (c.at.x >= 0.f) {
            click(c.at);
        }
        step();
        EXPECT_EQ(drag->itemName->text, c.name);
        EXPECT_EQ(drag->itemDescription->text, c.description);
    }
    // The last case left an empty slot selected, so the berry is chosen again before it is used.
    click(centre(hand[1]));
    drag->Equip(); // the last berry eaten: nothing left to describe
    step();
    EXPECT_EQ(drag->itemName->text, "");
}

TEST_F(DragInventoryTest, TheUseButtonEatsFoodAndMovesToolsToTheirSlots) {
    Item* berries = put(hand[4], kBerry, 2);
    player->hp = 50.f;
    // The selection is set by hand, without a click, so that the button's action is tested apart
    // from the pointer.
    drag->selectItem = berries;
    drag->Equip();
    EXPECT_EQ(berries->amountInStack, 1);
    // The hand is saved as soon as one berry is eaten: of the two in the fifth slot, one is left.
    EXPECT_EQ(storedHand(), "- - - - 3/1");
    EXPECT_FLOAT_EQ(store.getFloat("player_hp"), 55.f);
    EXPECT_FLOAT_EQ(store.getFloat("player_food"), 120.f);
    EXPECT_FLOAT_EQ(store.getFloat("player_water"), 107.5f);
    drag->Equip();
    // The last berry is only marked for destruction, but the selection is dropped at once, so a
    // further press in the same frame cannot eat it again.
    EXPECT_TRUE(berries->gameObject().destroyPending());
    EXPECT_FALSE(drag->selectItem);
    drag->Equip(); // nothing selected now
    // Each of the two berries adds 5, from 50 to 55 to 60. The third call has no item and must
    // leave the value at 60.
    EXPECT_FLOAT_EQ(store.getFloat("player_hp"), 60.f);

    // Three axes compete for two tool slots: the first two fill them in order, and the third finds
    // none free and raises the popup.
    Item* axes[3] = {put(listSlots[1], kAxe), put(listSlots[2], kAxe), put(listSlots[3], kAxe)};
    for (int k = 0; k < 3; ++k) {
        drag->selectItem = axes[k];
        drag->Equip();
    }
    EXPECT_EQ(in(toolSlots[0]), axes[0]);
    EXPECT_EQ(in(toolSlots[1]), axes[1]);
    EXPECT_FALSE(in(listSlots[1]));
    EXPECT_EQ(in(listSlots[3]), axes[2]) << "no free tool slot: nothing moves";
    EXPECT_TRUE(popup->activeSelf());

    Item* vest = put(listSlots[4], kVest);
    // The third axe left the popup open, so it is closed first; otherwise the last check could not
    // tell whether the vest raised it.
    popup->setActive(false);
    drag->selectItem = vest;
    drag->Equip();
    EXPECT_EQ(in(listSlots[4]), vest) << "armour has no use here";
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(DragInventoryTest, TheDeleteButtonDestroysTheSelectedItem) {
    Item* wood = put(listSlots[0], kWood, 4);
    drag->DeleteItem(); // nothing selected
    EXPECT_FALSE(wood->gameObject().destroyPending());
    Item* stone = put(hand[1], kStone, 2);
    // Saves the stone first, so that the all-empty hand read below proves that the deletion itself
    // rewrote the save.
    save->SaveInventory();
    drag->selectItem = stone;
    drag->DeleteItem();
    EXPECT_TRUE(stone->gameObject().destroyPending());
    EXPECT_EQ(storedHand(), "- - - - -") << "a deleted item never comes back after a restart";
    drag->selectItem = wood;
    drag->DeleteItem();
    EXPECT_TRUE(wood->gameObject().destroyPending());
    // The item is gone for counting purposes once the frame has ended; up to then it is merely
    // marked.
    step();
    EXPECT_EQ(inv->GetItemAmount(kWood.id), 0);
}

TEST_F(DragInventoryTest, TheDropKeyThrowsTheItemUnderThePointerIntoTheWorld) {
    Item* vest = put(equip["body"], kVest);
    // A release on the blocker moves nothing but applies the vest, so there are 20 points of
    // armour to lose.
    dragTo(centre(block), centre(block));
    ASSERT_EQ(player->armor_body, 20);
    // The pointer just rests on the slot without a click: the key works on what lies under it and
    // also makes that slot the selected one.
    scripted.next(engine::InputEvent::mouseMove(centre(equip["body"])));
    press(engine::Key::Q);
    // Thrown out, the item belongs to no slot and its object is active, the reverse of its state
    // while it is held.
    EXPECT_EQ(vest->gameObject().parent(), nullptr);
    EXPECT_TRUE(vest->gameObject().activeSelf());
    EXPECT_EQ(player->armor_body, 0) << "thrown-away armour stops counting at once";
    EXPECT_EQ(drag->selectSlot.get(), &equip["body"]->gameObject());
}

// The world save keeps the thrown item where it came to rest, on the ground,
// not where it was let go.
TEST_F(DragInventoryTest, AThrownItemIsKeptWhereItLandedOnTheGround) {
    GameObject* ground = scene.createObject("Ground");
    ground->transform().localPosition = {0.f, -1.5f, 0.f}; // top face at y -1
    ground->addComponent<engine::BoxCollider>()->size = {40.f, 1.f, 40.f};
    // Hands the new collider's position to the physics world before the throw, so that the search
    // for ground can find it.
    physicsWorld.syncTransforms();
    Item* wood = put(hand[0], kWood, 3);
    scripted.next(engine::InputEvent::mouseMove(centre(hand[0])));
    press(engine::Key::Q);
    const glm::vec3 at = wood->transform().position();
    EXPECT_NEAR(at.y, -1.f, 1e-3f) << "on the ground below the point ahead of the eye";
    EXPECT_NEAR(at.z, 1.f, 1e-3f);
    // The record is six numbers parted by slashes, the last three being x, y and z. They are
    // compared with the item's actual place, with a small tolerance for the rounding of the text
    // form.
    const auto record = engine::records::parseFloats(store.getText("map0_loose_0"), '/', 6);
    ASSERT_TRUE(record) << store.getText("map0_loose_0");
    EXPECT_NEAR((*record)[3], at.x, 1e-4f);
    EXPECT_NEAR((*record)[4], at.y, 1e-4f);
    EXPECT_NEAR((*record)[5], at.z, 1e-4f);
}

// Every kind keeps its units through any sequence of drops.
TEST_F(DragInventoryTest, NoMoveCreatesOrLosesUnits) {
    // Runs first because it needs an empty screen for its own release and opens the two backpack
    // slots that are filled below.
    wearBackpack();
    inv->open_slots = 1;
    put(hand[0], kWood, 60);
    put(hand[1], kWood, 10);
    put(hand[2], kBerry, 3);
    put(listSlots[0], kWood, 64);
    put(listSlots[1], kStone, 5);
    put(listSlots[3], kAxe);
    put(listSlots[4], kWood, 3);
    put(listSlots[5], kHelmet);
    put(backpackSlots[0], kStone, 30);
    put(equip["body"], kVest);
    put(toolSlots[0], kTorch);
    const auto before = totals();
    ASSERT_EQ(before.count(-1), 0u);

    struct Move {
        Slot* from;
        Slot* to;
    };
    // The moves run in order on one inventory, so each starts from what the last one left. The
    // first brings 60 wood to 63; the second can add 1 of its 10 and has 9 left over; the third
    // then meets a full stack of 64 and swaps.
    const Move moves[] = {
        {listSlots[4], hand[0]},       // merge, fits
        {hand[1], hand[0]},            // merge with a rest
        {listSlots[0], hand[0]},       // full onto full: swap
        {hand[2], listSlots[1]},       // other kind: swap
        {listSlots[5], equip["body"]}, // wrong equipment: refused
        {listSlots[5], equip["head"]}, // into equipment
        {equip["head"], listSlots[1]}, // out of equipment onto another item
        {backpackSlots[0], backpackSlots[1]},
        {equip["backpack"], listSlots[2]}, // refused: the backpack holds items
        {listSlots[3], toolSlots[0]},      // swap with the torch
        {hand[0], hand[0]},                // onto itself
        {listSlots[1], blockedSlot},       // onto a blocker
        {backpackSlots[1], hand[3]},       // hand slot 3 is locked but a drop may go there
        {hand[3], listSlots[2]},
        {listSlots[2], backpackSlots[0]},
        {equip["body"], listSlots[5]},
        {listSlots[0], listSlots[4]},
        {hand[1], listSlots[0]},
    };
    for (const Move& m : moves) {
        // Names the move in a failure message, since the same three checks run after all of them.
        SCOPED_TRACE(m.from->gameObject().name() + " -> " + m.to->gameObject().name());
        dragTo(m.from, m.to);
        EXPECT_EQ(totals(), before);
        EXPECT_EQ(storedHand(), heldHand()) << "every drop saves the hand slots";
        // Looks at all the slots and not just the two involved, because a rest can land in a third
        // one.
        for (Slot* s : allSlots()) {
            EXPECT_LE(s->gameObject().childCount(), Slot::kFixedChildren + 1)
                << s->gameObject().name();
        }
    }
}

} // namespace
