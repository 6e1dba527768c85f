// The world save: hand-slot records and their restore, the player position,
// bad records, the clearing for the restart flows, the postbox append.
#include "core/GameplayFixture.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Writes the position and saves the hand slots from its own step, as the
// body and the hotbar's delayed save do, once armed.
class LateWriter : public engine::Script<LateWriter> {
public:
    // Static, so a test can arm it without holding the component, and so the copy built by a
    // reload sees that it was already used.
    static inline bool armed = false;
    void update() override {
        if (!armed) {
            return;
        }
        // Disarmed before the writes, so they happen in one frame only and the writer in the
        // reloaded scene stays quiet.
        armed = false;
        engine::store().setText("PlayerPosition", "1/2/3");
        SaveSystem::instance->SaveInventory();
    }
};

// Each test puts records in the store, builds the scene with load(), and then checks the cells,
// the player's position or the keys written back. Calling load() again stands for a restart,
// because only the store carries over.
class SaveSystemTest : public GameplayFixture {
protected:
    void TearDown() override {
        // The culture outlives a test, so one that ended in de-DE would change how the next one
        // reads and writes decimals.
        ASSERT_TRUE(engine::text::setCulture("en-US"));
        LateWriter::armed = false;
    }

    // What a hand cell holds now: "id x amount @ hp", or "" when empty.
    std::string held(int cell) const {
        const engine::GameObject* c = cells[static_cast<std::size_t>(cell)];
        // A cell has a fixed set of children of its own, and an item comes on top of them, so a
        // count no higher than that means an empty hand.
        if (c->childCount() <= Slot::kFixedChildren) {
            return "";
        }
        const engine::GameObject* o = c->child(Slot::kItemChild);
        const Item* item = o->getComponent<Item>();
        // The wear is formatted in the current culture, and " shown" is added only for an active
        // item. Comparing with "7 x3 @12.5" therefore also proves that the item came back hidden.
        return std::to_string(item->itemID) + " x" + std::to_string(item->amountInStack) + " @" +
               engine::text::formatFloat(item->hp) + (o->activeSelf() ? " shown" : "");
    }
};

TEST_F(SaveSystemTest, HandSlotsAreWrittenInTheCultureAndComeBackHiddenAfterAReload) {
    struct Case {
        const char* culture;
        const char* record;
    };
    for (const Case& c : {Case{"en-US", "7/3/12.5"}, Case{"de-DE", "7/3/12,5"}}) {
        SCOPED_TRACE(c.culture);
        ASSERT_TRUE(engine::text::setCulture(c.culture));
        store.setInt("open_slots", 1); // cell 2 unlocked
        // Removes the record of the culture before, so that the cell is empty when the test puts
        // its own item there.
        store.deleteKey("handSlots_2");
        load();
        putInHand(2, 7, 3, 12.5f);
        save->SaveInventory();
        EXPECT_EQ(store.getText("handSlots_2"), c.record);
        for (int i : {0, 1, 3, 4}) {
            EXPECT_FALSE(store.hasKey(SaveSystem::HandSlotKey(i))) << "empty cell " << i;
        }
        EXPECT_TRUE(log.contains("SAve inv"));

        load(); // the scene comes back from the store alone
        EXPECT_EQ(held(2), "7 x3 @" + engine::text::formatFloat(12.5f));
        // Being a child of the cell is not enough: the slot's own reference must point at the
        // restored item too.
        EXPECT_EQ(cells[2]->getComponent<Slot>()->slotsItem.get(),
                  cells[2]->child(Slot::kItemChild)->getComponent<Item>());
        for (int i : {0, 1, 3, 4}) {
            EXPECT_EQ(held(i), "") << "cell " << i;
        }
    }
}

TEST_F(SaveSystemTest, EmptiedCellLosesItsRecordAtTheNextSave) {
    load();
    Item* a = putInHand(0, 1, 5, 0.f);
    putInHand(1, 2, 1, 0.f);
    save->SaveInventory();
    ASSERT_TRUE(store.hasKey("handSlots_0"));
    // Sold this frame: still a child until the frame ends, and not written.
    scene.destroy(&a->gameObject());
    save->SaveInventory();
    EXPECT_FALSE(store.hasKey("handSlots_0"));
    // The fields are item, amount and wear, so one piece of item 2 without wear gives "2/1/0".
    EXPECT_EQ(store.getText("handSlots_1"), "2/1/0");
    step();
    load();
    EXPECT_EQ(held(0), "");
    EXPECT_EQ(held(1), "2 x1 @0");
}

TEST_F(SaveSystemTest, SavingUnchangedHandSlotsLeavesNothingToCommit) {
    load();
    putInHand(0, 1, 5, 0.f);
    Item* b = putInHand(1, 2, 1, 0.f);
    save->SaveInventory();
    // Committing first leaves nothing pending, so the check after the second save sees only what
    // that save did.
    ASSERT_TRUE(store.commit());
    save->SaveInventory();
    EXPECT_FALSE(store.hasPendingChanges());
    b->amountInStack = 2;
    save->SaveInventory();
    EXPECT_TRUE(store.hasPendingChanges());
    EXPECT_EQ(store.getText("handSlots_1"), "2/2/0");
    EXPECT_EQ(store.getText("handSlots_0"), "1/5/0");
}

TEST_F(SaveSystemTest, BadHandSlotRecordsAreSkippedWithALogLine) {
    struct Case {
        const char* what;
        const char* record;
    };
    // Some records fail to parse, others parse into values that cannot be used, such as an amount
    // of 0. "7/3/12,5" is a good record under de-DE, but this test runs in en-US.
    const Case cases[] = {
        {"not a record", "abc"},
        {"short", "7/3"},
        {"empty", ""},
        {"item past the catalogue", "10/1/0"},
        {"negative item", "-1/1/0"},
        {"amount does not parse", "7/x/0"},
        {"wear written under a decimal comma", "7/3/12,5"},
        {"wear beyond a float", "7/3/1e999"},
        {"empty stack", "7/0/5"},
        {"grouped number", "1,000/1/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        store.setText("handSlots_0", c.record);
        store.setText("handSlots_1", "3/2/0");
        load();
        EXPECT_EQ(held(0), "");
        EXPECT_EQ(held(1), "3 x2 @0") << "the good record beside it loads";
        EXPECT_TRUE(log.contains("handSlots_0 record")) << "a log line says why";
    }

    // A record of another kind reads as no text at all.
    log.clear();
    // Stored as an integer under a key that is read as text.
    store.setInt("handSlots_0", 7);
    load();
    EXPECT_EQ(held(0), "");
    EXPECT_TRUE(log.contains("handSlots_0"));
}

TEST_F(SaveSystemTest, RecordsForMissingTemplatesOrTakenCellsAreSkipped) {
    // Cell 0 names item 5, which has no template, so it stays empty. The record of cell 3 finds
    // its cell taken by the scene's item, and its 4 pieces of item 2 go to cell 0, replacing
    // "5/1/0" in the store.
    extraBuild = [this](engine::Scene&) {
        save->prefabItems[5] = nullptr; // a hole in the catalogue
        putInHand(3, 1, 1, 0.f);        // scene data that already fills a cell
    };
    store.setText("handSlots_0", "5/1/0");
    store.setText("handSlots_3", "2/4/0");
    store.setInt("open_slots", 3);
    load();
    EXPECT_EQ(held(3), "1 x1 @0") << "the scene's item stays; no stack behind it";
    // Exactly one child above the fixed ones, so a second item hidden in the cell would be caught.
    EXPECT_EQ(cells[3]->childCount(), Slot::kFixedChildren + 1);
    EXPECT_EQ(held(0), "2 x4 @0") << "the stored stack moved to the first free cell, not lost";
    EXPECT_EQ(store.getText("handSlots_0"), "2/4/0") << "and is stored where it is now";
    EXPECT_TRUE(log.contains("handSlots_0"));
    EXPECT_TRUE(log.contains("handSlots_3"));
}

TEST_F(SaveSystemTest, PlayerPositionIsRestoredOrLeftAtTheStart) {
    struct Case {
        const char* culture;
        const char* record;
        glm::vec3 expected;
    };
    const glm::vec3 start{0.f, 0.5f, -20.f};
    // The same numbers are good or bad depending on the culture: "1.5/0.25/-3" loads in en-US and
    // is refused in de-DE. A single bad part refuses the whole position, so x and z are not taken
    // from "1.5/x/2".
    const Case cases[] = {
        {"en-US", "1.5/0.25/-3", {1.5f, 0.25f, -3.f}},
        {"de-DE", "1,5/0,25/-3", {1.5f, 0.25f, -3.f}},
        {"en-US", "1.5/x/2", start},
        {"en-US", "1.5/2", start},
        {"de-DE", "1.5/0.25/-3", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.culture << " " << c.record);
        ASSERT_TRUE(engine::text::setCulture(c.culture));
        store.setText("PlayerPosition", c.record);
        log.clear();
        load();
        EXPECT_TRUE(
            glm::all(glm::epsilonEqual(playerBody->transform().localPosition, c.expected, 1e-6f)));
        // The log line is expected exactly when the player stays at the start, so a good record
        // must load without one.
        EXPECT_EQ(log.contains("PlayerPosition record"), c.expected == start);
    }
}

TEST_F(SaveSystemTest, DeathRestartAndNextStageClearWhatTheyMust) {
    struct Case {
        const char* flow;
        int openSlotsAfter;
        int stageAfter;
    };
    // Dying locks the extra slots again, from 2 to 0, and stays on stage 3. Continuing keeps both
    // slots and moves from stage 3 to 4.
    for (const Case& c : {Case{"but_die", 0, 3}, Case{"ContinueLevel", 2, 4}}) {
        SCOPED_TRACE(c.flow);
        store.setText("PlayerPosition", "4/0.5/9");
        store.setText("handSlots_0", "1/2/0");
        store.setText("handSlots_3", "4/1/20");
        store.setInt("open_slots", 2);
        store.setInt("id_level", 3);
        store.setInt("syringe", 2);
        load();
        // Proves that the item was really in the hand, since otherwise the empty cells checked
        // after the restart would mean nothing.
        ASSERT_EQ(held(3), "4 x1 @20");
        std::string(c.flow) == "but_die" ? player->but_die() : player->ContinueLevel();
        step(); // the reload happens at the end of this frame
        step();
        EXPECT_FALSE(store.hasKey("PlayerPosition"));
        for (int i = 0; i < kHandSlots; ++i) {
            EXPECT_FALSE(store.hasKey(SaveSystem::HandSlotKey(i))) << i;
            EXPECT_EQ(held(i), "") << "cell " << i << " after the reload";
        }
        EXPECT_EQ(store.getInt("open_slots"), c.openSlotsAfter);
        EXPECT_EQ(store.getInt("id_level"), c.stageAfter);
        // Syringes survive both flows.
        EXPECT_EQ(store.getInt("syringe"), 2);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(playerBody->transform().localPosition,
                                               glm::vec3(0.f, 0.5f, -20.f), 1e-6f)))
            << "back at the scene's start";
    }
}

TEST_F(SaveSystemTest, WritesLaterInTheRestartFrameDoNotBringTheClearedStateBack) {
    // Added through the build hook, so the scene after the reload has a writer as well.
    extraBuild = [](engine::Scene& s) { s.createObject("Writer")->addComponent<LateWriter>(); };
    load();
    putInHand(0, 1, 2, 0.f);
    save->SaveInventory();
    LateWriter::armed = true;
    // The clearing comes first, then the writer's update in the same step, while the old scene
    // still has the item in cell 0. If that late save took effect, "1/2/0" would be back in the
    // store and the item in the new scene.
    player->but_die(); // a button: before the frame's steps
    step();
    EXPECT_FALSE(store.hasKey("PlayerPosition"));
    EXPECT_FALSE(store.hasKey("handSlots_0"));
    EXPECT_EQ(held(0), "");

    // The new scene saves as usual.
    putInHand(1, 2, 1, 0.f);
    // Whatever holds back the late writes must end with the old scene, or nothing would be saved
    // after a restart.
    save->SaveInventory();
    EXPECT_EQ(store.getText("handSlots_1"), "2/1/0");
}

TEST_F(SaveSystemTest, PostboxDeliveriesAppend) {
    load();
    save->AddPostbox(5, 2);
    EXPECT_EQ(store.getText("PostBoxElement_0"), "5/2");
    EXPECT_EQ(store.getInt("PostBoxCount"), 1);
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 1);
    // Only the active count drops, the total stays at 1. The next delivery takes its index from
    // the total and becomes PostBoxElement_1, so the claimed record is not overwritten, and the
    // active count goes from 0 back to 1.
    store.setInt("ActivePostBoxCount", 0); // claimed
    save->AddPostbox(11, 1);
    EXPECT_EQ(store.getText("PostBoxElement_0"), "5/2");
    EXPECT_EQ(store.getText("PostBoxElement_1"), "11/1");
    EXPECT_EQ(store.getInt("PostBoxCount"), 2);
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 1);
}

} // namespace
