// Construction sites: the hand-over, the finished look, the progress labels,
// and the stored progress across a restart, damaged records included.
#include "inventory/BuildElements.h"
#include "core/GameplayFixture.h"
#include "engine/store/save_store.h"
#include "inventory/InfoBarBuild.h"

namespace {

constexpr int kTwig = 1;
constexpr int kFibre = 2;

// Tests set needs and then call load(): the builder below reads that member when it runs, so a
// change made after load() does not reach the site. Every build overwrites site, box, label and
// labels, so a pointer copied from them before a second load() belongs to the former scene.
class BuildElementsTest : public GameplayFixture {
protected:
    BuildElementsTest() {
        extraBuild = [this](engine::Scene& s) {
            engine::GameObject* o = s.createObject("Bridge");
            // Child order matters: finishedLook() and unfinishedLook() read child 0 as Frame and
            // child 1 as Built.
            s.createObject("Frame", o);
            s.createObject("Built", o)->setActive(false);
            box = o->addComponent<engine::BoxCollider>();
            label = s.createObject("SiteLabel");
            site = o->addComponent<BuildElements>();
            site->itemsNeeded = needs;
            // A restart test builds twice; without this, labels[0] would still point into the
            // first scene.
            labels.clear();
            for (std::size_t k = 0; k < needs.size(); ++k) {
                engine::GameObject* l = s.createObject("Label" + std::to_string(k));
                auto* bar = l->addComponent<InfoBarBuild>();
                bar->count = l->addComponent<engine::Text>();
                bar->buildElements = site;
                // The id is the requirement's index in itemsNeeded, so labels[k] shows requirement
                // k.
                bar->id = static_cast<int>(k);
                labels.push_back(bar->count.get());
            }
        };
    }

    // Hands over and runs the frame, as the site's button does.
    void give() {
        // SetElements() hands the items over at once; the frame after it brings the label texts up
        // to date and commits the store.
        site->SetElements();
        step();
    }
    // Stored keys outlive load(), so a test that runs several cases must clear them between loads.
    // Indices 0 to 2 cover the tables here, which have at most two requirements, and the hand
    // slots go too so that one case's leftovers do not return in the next.
    void wipe() {
        for (int k = 0; k < 3; ++k) {
            store.deleteKey(BuildElements::ProgressKey("Bridge", k));
        }
        store.deleteKey(BuildElements::DoneKey("Bridge"));
        for (int i = 0; i < kHandSlots; ++i) {
            store.deleteKey(SaveSystem::HandSlotKey(i));
        }
    }
    int heldOf(int id) const { return inventory->GetItemAmount(id); }
    // This is not the opposite of unfinishedLook(): a half-switched site, say with Built shown but
    // the collider still on, fails both.
    bool finishedLook() const {
        const engine::GameObject& o = site->gameObject();
        return !o.child(0)->activeSelf() && o.child(1)->activeSelf() && !box->enabled();
    }
    bool unfinishedLook() const {
        const engine::GameObject& o = site->gameObject();
        return o.child(0)->activeSelf() && !o.child(1)->activeSelf() && box->enabled();
    }

    // The fields are the item id, the amount already given and the amount needed, so this default
    // site starts at 0 of 10 twigs.
    std::vector<ReqItem> needs{{kTwig, 0, 10}};
    BuildElements* site = nullptr;
    engine::BoxCollider* box = nullptr;
    std::vector<engine::Text*> labels;
    engine::GameObject* label = nullptr;
};

TEST_F(BuildElementsTest, TakesWhatIsMissingAndLeavesTheRest) {
    load();
    putInHand(0, kTwig, 4, 0.f);
    step();
    give();
    EXPECT_EQ(site->itemsNeeded[0].amountCurrent, 4);
    EXPECT_EQ(labels[0]->text, "4/10");
    EXPECT_EQ(heldOf(kTwig), 0);
    EXPECT_TRUE(unfinishedLook());

    // With 4 of 10 given, 6 are missing: the site takes 6 of these 8 and 2 stay in the hand.
    putInHand(1, kTwig, 8, 0.f);
    step();
    give();
    EXPECT_EQ(labels[0]->text, "10/10");
    EXPECT_EQ(heldOf(kTwig), 2);
    EXPECT_TRUE(finishedLook());

    give(); // complete: nothing more is taken
    EXPECT_EQ(heldOf(kTwig), 2);
}

TEST_F(BuildElementsTest, TheHandOverKeyGivesOnlyWhileTheSitesLabelIsShown) {
    load();
    site->handOverLabel = label;
    putInHand(0, kTwig, 4, 0.f);
    label->setActive(false);
    scripted.next(engine::InputEvent::keyDown(BuildElements::kHandOverKey));
    step();
    // The release makes the second keyDown a new press instead of a key still held from the first.
    scripted.next(engine::InputEvent::keyUp(BuildElements::kHandOverKey));
    step();
    EXPECT_EQ(heldOf(kTwig), 4) << "out of reach";
    label->setActive(true);
    scripted.next(engine::InputEvent::keyDown(BuildElements::kHandOverKey));
    step();
    EXPECT_EQ(heldOf(kTwig), 0);
    EXPECT_EQ(site->itemsNeeded[0].amountCurrent, 4);
}

TEST_F(BuildElementsTest, FinishesOnlyOnACallThatLeavesEveryRequirementComplete) {
    struct Case {
        const char* what;
        std::vector<ReqItem> needs;
        int twigs, fibres;
        bool finished;
    };
    // In the first case the fibres start at 1 of 2, so the single fibre held completes them. In
    // the third, the fibres can be filled but the twigs stay at 0 of 3, so one full requirement
    // must not finish the site. The last two have nothing left to give and still need the call.
    const Case cases[] = {
        {"both complete", {{kTwig, 0, 3}, {kFibre, 1, 2}}, 3, 1, true},
        {"the second short", {{kTwig, 0, 3}, {kFibre, 0, 2}}, 3, 1, false},
        {"none of the first held", {{kTwig, 0, 3}, {kFibre, 0, 2}}, 0, 5, false},
        {"no requirements", {}, 0, 0, true},
        {"complete from the start", {{kTwig, 3, 3}}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a done record under the same site name; kept, it would make the
        // next site load as finished.
        wipe();
        needs = c.needs;
        load();
        if (c.twigs > 0) {
            putInHand(0, kTwig, c.twigs, 0.f);
        }
        if (c.fibres > 0) {
            putInHand(1, kFibre, c.fibres, 0.f);
        }
        step();
        EXPECT_TRUE(unfinishedLook()) << "a site waits for a call";
        give();
        EXPECT_EQ(finishedLook(), c.finished);
        EXPECT_EQ(site->finished(), c.finished);
    }
}

TEST_F(BuildElementsTest, ProgressIsStoredWithTheSpentItemsAndComesBackAfterARestart) {
    needs = {{kTwig, 0, 5}, {kFibre, 0, 2}};
    load();
    putInHand(0, kTwig, 7, 0.f);
    step();
    // Called without give(), so no frame has run when the store is read below.
    site->SetElements();
    // Before the frame's commit: the progress and the spent stack together.
    EXPECT_EQ(store.getText(BuildElements::ProgressKey("Bridge", 0)), "1/5");
    EXPECT_FALSE(store.hasKey(BuildElements::ProgressKey("Bridge", 1))) << "nothing given";
    // Item 1, amount 2, and the 0 passed to putInHand: 7 twigs held less the 5 taken.
    EXPECT_EQ(store.getText("handSlots_0"), "1/2/0");
    step();

    // needs still says 0 given, so the 5 read after this load can have come from the store alone.
    load();
    EXPECT_EQ(site->itemsNeeded[0].amountCurrent, 5);
    EXPECT_EQ(site->itemsNeeded[1].amountCurrent, 0);
    EXPECT_EQ(heldOf(kTwig), 2);
    EXPECT_TRUE(unfinishedLook());
    EXPECT_EQ(labels[0]->text, "5/5");

    // Cell 1 is used because cell 0 still holds the two twigs left over.
    putInHand(1, kFibre, 2, 0.f);
    step();
    give();
    EXPECT_EQ(store.getInt(BuildElements::DoneKey("Bridge")), 1);
    load();
    EXPECT_TRUE(finishedLook()) << "a finished site stays finished";
}

TEST_F(BuildElementsTest, DamagedRecordsAreSkippedAndNeverFinishASite) {
    // Starting at 2 tells the scene's value apart from both a reset to 0 and a restored amount.
    needs = {{kTwig, 2, 10}};
    struct Case {
        const char* what;
        std::function<void(engine::SaveStore&)> write;
    };
    const std::string key = BuildElements::ProgressKey("Bridge", 0);
    const std::string done = BuildElements::DoneKey("Bridge");
    // A sound record here is "1/" and a whole number from 0 to 10: the item id, then the amount
    // given. The early cases each break that form or range, while the "done" cases set the
    // finished mark beside a bad or short amount, or damage the mark itself.
    const Case cases[] = {
        {"short", [&](auto& s) { s.setText(key, "1"); }},
        {"extra fields", [&](auto& s) { s.setText(key, "1/10/3"); }},
        {"null", [&](auto& s) { s.setText(key, "null"); }},
        {"empty", [&](auto& s) { s.setText(key, ""); }},
        {"unparseable", [&](auto& s) { s.setText(key, "a/b"); }},
        {"another culture's grouping", [&](auto& s) { s.setText(key, "1/1.000"); }},
        {"another item", [&](auto& s) { s.setText(key, "2/10"); }},
        {"above the need", [&](auto& s) { s.setText(key, "1/11"); }},
        {"negative", [&](auto& s) { s.setText(key, "1/-1"); }},
        {"stored as an int", [&](auto& s) { s.setInt(key, 10); }},
        {"done beside a damaged amount",
         [&](auto& s) {
             s.setText(key, "1/10x");
             s.setInt(done, 1);
         }},
        {"done beside a short amount",
         [&](auto& s) {
             // This amount is well formed, but 9 of 10 contradicts the done mark.
             s.setText(key, "1/9");
             s.setInt(done, 1);
         }},
        {"done that is not 1",
         [&](auto& s) {
             // The amount is complete here, so the mark's value alone keeps the site unfinished
             // until a call.
             s.setText(key, "1/10");
             s.setInt(done, 7);
         }},
        {"done as text",
         [&](auto& s) {
             s.setText(key, "1/10");
             s.setText(done, "1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wipe();
        // Clearing before the write and the load means a line found below was logged for this
        // case.
        log.clear();
        c.write(store);
        load();
        EXPECT_TRUE(unfinishedLook());
        EXPECT_TRUE(log.contains("site_Bridge_")) << "a log line says why";
        const int current = site->itemsNeeded[0].amountCurrent;
        // True when the name does not begin with "done". Those cases are left out because "1/9"
        // and "1/10" are readable amounts, which need not fall back to 2.
        if (std::string(c.what).rfind("done", 0) != 0) {
            EXPECT_EQ(current, 2) << "the scene value stands";
        }
    }
}

} // namespace
