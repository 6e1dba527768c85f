// The postbox on the fixture's five hand cells and one bag cell: deliveries
// listed in order, claimed into the hands once each, refused when there is
// no room, and stored records that cannot be delivered.
#include "RewardsFixture.h"

namespace {

// Drives deliveries from save->AddPostbox through the stored PostBoxElement_N records and the
// entries that Open builds, to the hand cells that Claim fills. A record reads "kind/amount" and
// becomes "null" once nothing of it is left, so its index N stays the delivery's identity, seen as
// id_post. PostBoxCount bounds the indexes in use, while ActivePostBoxCount counts the records
// still waiting. Tests run step() after a claim and then compare hands, store and list.
class PostboxTest : public RewardsFixture {
protected:
    // Climbs from the grid through List and Frame to PostboxWindow, so it holds only while
    // buildRewards nests them exactly three deep.
    bool windowShown() const { return grid->parent()->parent()->parent()->activeSelf(); }
    bool errorSlotShown() const { return errorPanels[0]->activeSelf(); }
    void fillHands() {
        for (int i = 0; i < 2; ++i) { // open_slots 0: two usable hand cells
            putInHand(i, 1, 1, 0.f);
        }
        step();
    }
};

TEST_F(PostboxTest, DeliveriesAreListedInOrderAndEachIsClaimedOnce) {
    load();
    EXPECT_FALSE(postBoxButton->activeSelf());
    save->AddPostbox(kStackOf16, 3);
    save->AddPostbox(5, 2);
    step();
    EXPECT_EQ(store.getInt("PostBoxCount"), 2);
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 2);
    EXPECT_TRUE(postBoxButton->activeSelf());

    postbox->Open();
    EXPECT_TRUE(windowShown());
    std::vector<PostboxElement*> list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id_post, 0);
    EXPECT_EQ(list[0]->count_text->text, "3");
    EXPECT_EQ(list[0]->name->text, "Item 7");
    EXPECT_EQ(list[0]->icon->sprite, "icon_7");
    EXPECT_EQ(list[1]->id_post, 1);

    list[0]->Claim();
    step();
    EXPECT_EQ(hand(0), "7/3") << "3 units of kind 7 arrive as one stack of 3";
    EXPECT_EQ(store.getText("handSlots_0"), "7/3/0") << "saved in the frame of the claim";
    // The claimed record is blanked in place, not removed, so delivery 1 keeps its index and is
    // still listed as id 1 below.
    EXPECT_EQ(store.getText("PostBoxElement_0"), "null");
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 1);
    EXPECT_TRUE(postBoxButton->activeSelf());
    EXPECT_EQ(entries().size(), 1u);

    // Open twice without Close lists delivery 1 twice; it still arrives once.
    postbox->Close();
    step();
    EXPECT_FALSE(windowShown());
    postbox->Open();
    postbox->Open();
    list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id_post, 1);
    // Both entries carry id 1 and are claimed before a frame runs, so the second Claim meets a
    // record the first has already spent: the amount stays 2, not 4.
    list[0]->Claim();
    list[1]->Claim();
    step();
    EXPECT_EQ(hand(1), "5/2");
    EXPECT_EQ(inventory->GetItemAmount(5), 2);
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 0);
    EXPECT_FALSE(postBoxButton->activeSelf());
    EXPECT_TRUE(entries().empty());

    restart();
    EXPECT_EQ(hand(0), "7/3");
    EXPECT_EQ(hand(1), "5/2");
    EXPECT_FALSE(postBoxButton->activeSelf());
}

TEST_F(PostboxTest, AClaimWithoutRoomChangesNothing) {
    load();
    save->AddPostbox(5, 2);
    fillHands();
    const struct {
        const char* situation;
        bool bagFull;
    } cases[] = {
        {"no free cell at all: ErrorSlot before anything", true},
        {"a free bag cell but no free hand cell: the hands refuse it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Item* inBag = nullptr;
        // Fills the bag cell too, which leaves no free cell anywhere. In the other round it stays
        // empty and counts as free, though no delivery can go there.
        if (c.bagFull) {
            inBag = scene.instantiate(*catalogue[1], bag)->getComponent<Item>();
            inBag->gameObject().setActive(false);
        }
        step();
        // Hidden by hand so that a panel left open by the round before cannot satisfy the check
        // below.
        errorPanels[0]->setActive(false);
        postbox->Open();
        ASSERT_EQ(entries().size(), 1u);
        entries()[0]->Claim();
        step();
        EXPECT_TRUE(errorSlotShown());
        EXPECT_EQ(store.getText("PostBoxElement_0"), "5/2");
        EXPECT_EQ(store.getInt("ActivePostBoxCount"), 1);
        EXPECT_EQ(entries().size(), 1u) << "the entry stays in the list";
        EXPECT_EQ(inventory->GetItemAmount(5), 0);
        EXPECT_TRUE(save->looseItems.empty()) << "no copy left lying about";
        postbox->Close();
        if (inBag) {
            scene.destroy(&inBag->gameObject());
        }
        step();
    }
    // Room again: it arrives.
    scene.destroy(cells[1]->child(3));
    step();
    postbox->Open();
    entries()[0]->Claim();
    step();
    EXPECT_EQ(hand(1), "5/2");
}

// 40 units of a kind that stacks to 16 take three claims: 16 leaves 24, another 16 leaves 8, and
// the last 8 empty the record.
TEST_F(PostboxTest, ADeliveryAboveTheLargestStackArrivesInFullStacksWithNoUnitLost) {
    load();
    save->AddPostbox(kStackOf16, 40);
    step();
    postbox->Open();
    PostboxElement* entry = entries()[0];
    entry->Claim();
    step();
    EXPECT_EQ(hand(0), "7/16");
    EXPECT_EQ(store.getText("PostBoxElement_0"), "7/24");
    EXPECT_EQ(entry->count_text->text, "24");
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 1);
    // With open_slots at 0 only cells 0 and 1 are usable, and 16 + 16 + 8 needs a third.
    store.setInt("open_slots", 3);
    // The same entry serves all three claims, since a part delivery leaves it in the list with its
    // count lowered.
    entry->Claim();
    entry->Claim();
    step();
    EXPECT_EQ(inventory->GetItemAmount(kStackOf16), 40);
    EXPECT_EQ(hand(2), "7/8");
    EXPECT_EQ(store.getText("PostBoxElement_0"), "null");
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 0);
}

TEST_F(PostboxTest, StoredRecordsThatCannotBeDeliveredAreDroppedAndTheCountsFollowTheRecords) {
    const struct {
        const char* record;
        bool kept;
        const char* logged;
    } cases[] = {
        {"7/3", true, ""},
        {"73", false, "has no \"/\""},
        {"", false, "has no \"/\""},
        {"99/1", false, "names no item"},
        {"-1/1", false, "names no item"},
        {"7/0", false, "fewer than 1"},
        {"7/-5", false, "fewer than 1"},
        {"7/three", false, "two integers"},
        {"7/3/100", false, "two integers"},
        {"/", false, "two integers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("record '") + c.record + "'");
        // All three records and both counters are written anew each round. The good record at
        // index 2 shows that a bad one ahead of it does not end the reading.
        store.setText("PostBoxElement_0", "null");
        store.setText("PostBoxElement_1", c.record);
        store.setText("PostBoxElement_2", "5/2");
        store.setInt("PostBoxCount", 3);
        // Wrong on purpose: the restart has to count the records itself, giving 2 with the tested
        // one kept and 1 with it dropped.
        store.setInt("ActivePostBoxCount", 9);
        log.clear();
        restart();
        EXPECT_EQ(store.getText("PostBoxElement_1"), c.kept ? c.record : "null");
        EXPECT_EQ(store.getInt("ActivePostBoxCount"), c.kept ? 2 : 1);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        postbox->Open();
        std::vector<int> listed;
        for (PostboxElement* e : entries()) {
            listed.push_back(e->id_post);
        }
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(listed, (c.kept ? std::vector<int>{1, 2} : std::vector<int>{2}));
        postbox->Close();
        step();
    }

    // Counters of the wrong kind or behind the records: the next delivery
    // never overwrites a waiting one.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "PostBoxCount as text" : "PostBoxCount behind");
        // The last round above left record 1 as "null" and record 2 as "5/2". With this one back
        // two deliveries wait, and the highest index, 2, makes the right PostBoxCount 3.
        store.setText("PostBoxElement_1", "7/3");
        // Taken at its word, a count of 1 would put the next delivery at index 1, over the waiting
        // "7/3".
        kind == 0 ? store.setText("PostBoxCount", "3") : store.setInt("PostBoxCount", 1);
        store.setText("ActivePostBoxCount", "x");
        restart();
        EXPECT_EQ(store.getInt("PostBoxCount"), 3);
        EXPECT_EQ(store.getInt("ActivePostBoxCount"), 2);
        save->AddPostbox(9, 1);
        EXPECT_EQ(store.getText("PostBoxElement_1"), "7/3");
        EXPECT_EQ(store.getText("PostBoxElement_3"), "9/1");
        // Removed so that the second round starts again from records 0 to 2, on which the expected
        // counts 3 and 2 rest.
        store.deleteKey("PostBoxElement_3");
    }
}

} // namespace
