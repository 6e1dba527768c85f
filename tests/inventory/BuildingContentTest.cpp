// The shipped construction sites: each has its two looks, its collider, a
// label per requirement, and a hand-over button that reaches the site and
// stores what it took.
#include "core/SaveSystem.h"
#include "engine/physics/collider.h"
#include "engine/store/save_store.h"
#include "inventory/BuildElements.h"
#include "inventory/InfoBarBuild.h"
#include "support/ShippedGame.h"

#include <set>

namespace {

class BuildingContentTest : public ShippedGameTest {
protected:
    std::vector<BuildElements*> sites() {
        std::vector<BuildElements*> out;
        // Sites are found by type, not by name, so a newly added one is checked without editing
        // this test.
        rt().scene.forEachLiveComponent([&](engine::Component& c) {
            if (auto* s = dynamic_cast<BuildElements*>(&c)) {
                out.push_back(s);
            }
        });
        return out;
    }
};

TEST_F(BuildingContentTest, EverySiteHasItsLooksItsLabelsAndAButtonThatGives) {
    open();
    const std::vector<BuildElements*> all = sites();
    // Without a minimum, a scene with no sites would pass with the loop below never run.
    ASSERT_GE(all.size(), 2u);
    std::map<const BuildElements*, std::set<int>> labelled;
    rt().scene.forEachLiveComponent([&](engine::Component& c) {
        if (auto* bar = dynamic_cast<InfoBarBuild*>(&c)) {
            // A failed ASSERT leaves just this callback, which is enough to keep the next line
            // from using a null reference.
            ASSERT_TRUE(bar->buildElements && bar->count) << bar->gameObject().name();
            labelled[bar->buildElements.get()].insert(bar->id);
        }
    });
    for (BuildElements* site : all) {
        const engine::GameObject& o = site->gameObject();
        SCOPED_TRACE(o.name());
        // Checked first, since the next lines index children 0 and 1: the unfinished look, shown
        // at the start, and the finished one, hidden.
        ASSERT_EQ(o.childCount(), 2);
        EXPECT_TRUE(o.child(0)->activeSelf());
        EXPECT_FALSE(o.child(1)->activeSelf());
        const auto* box = o.getComponent<engine::BoxCollider>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->enabled());
        EXPECT_FALSE(site->itemsNeeded.empty());
        // Becomes {0, 1} for a site with two requirements; comparing whole sets catches a missing
        // label as well as one whose id is out of range.
        std::set<int> every;
        for (int k = 0; k < static_cast<int>(site->itemsNeeded.size()); ++k) {
            every.insert(k);
            const ReqItem& need = site->itemsNeeded[static_cast<std::size_t>(k)];
            EXPECT_GE(need.amountMax, 1);
            const auto& catalogue = SaveSystem::instance->prefabItems;
            // The range is tested before the entry is read, and an empty catalogue entry fails
            // too.
            EXPECT_TRUE(need.itemID >= 0 &&
                        static_cast<std::size_t>(need.itemID) < catalogue.size() &&
                        catalogue[static_cast<std::size_t>(need.itemID)])
                << "requirement " << k << " names item " << need.itemID;
        }
        // For a site without labels, operator[] yields an empty set, so this fails with a readable
        // difference.
        EXPECT_EQ(labelled[site], every) << "one label per requirement";
        ASSERT_TRUE(site->handOverLabel && site->handOverButton);
        const engine::Button* button = nullptr;
        // A std::function, because the lambda has to call itself. The button may sit at any depth
        // under handOverButton, and the last one found is kept.
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& g) {
            if (const auto* b = g.getComponent<engine::Button>()) {
                button = b;
            }
            for (int i = 0; i < g.childCount(); ++i) {
                walk(*g.child(i));
            }
        };
        walk(*site->handOverButton);
        ASSERT_TRUE(button);
        // With exactly one binding, a click hands over once.
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].target.get(), &o) << "the button gives to its own site";
        EXPECT_EQ(button->onClick[0].call, "BuildElements.SetElements");
    }
}

TEST_F(BuildingContentTest, TheSheltersButtonTakesTheFibresHeldAndStoresThemWithTheHands) {
    open();
    // Written before the scene is requested again, because the hands are filled from the store
    // during a load. The text reads item 0, amount 3, third field 0.
    rt().store()->setText("handSlots_1", "0/3/0"); // three fibres in the second hand cell
    rt().scene.requestLoad(1);
    frames(3);
    // Looked up after the reload, since objects of the earlier scene are gone by then.
    engine::GameObject* shelter = rt().scene.find("LeafShelter");
    ASSERT_TRUE(shelter);
    BuildElements* site = shelter->getComponent<BuildElements>();
    engine::Button* button = nullptr;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& g) {
        if (auto* b = g.getComponent<engine::Button>()) {
            button = b;
        }
        for (int i = 0; i < g.childCount(); ++i) {
            walk(*g.child(i));
        }
    };
    walk(*site->handOverButton);
    ASSERT_TRUE(button);
    button->click();
    frames(1);
    // Requirement 1 records item 0 with 3 given. The emptied cell's key is removed rather than
    // kept with a zero amount.
    EXPECT_EQ(rt().store()->getText(BuildElements::ProgressKey("LeafShelter", 1)), "0/3");
    EXPECT_FALSE(rt().store()->hasKey("handSlots_1"));
}

} // namespace
