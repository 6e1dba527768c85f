/*
 * Runs a TutorialController over a small made-up interface and checks what it stores, shows and
 * reports for a fresh, half-way, negative or too large stored step. start() fills the store and
 * then loads scene 1, which calls build(), because the controller picks up its step as the scene
 * starts. A later load of scene 1 calls build() again and points the fixture at the new objects,
 * while the store and the recorded events carry over. That is how the tests play a restart.
 */
#include "core/TutorialController.h"
#include "engine/scene/game_object.h"
#include "services/AnalyticsFunc.h"
#include "support/GameFixture.h"

#include <limits>

namespace {

using engine::GameObject;

// Three steps; each has a panel, a highlighted object and a control.
class TutorialTest : public GameFixture {
protected:
    // The valid steps are 0 to 7, so kSteps itself is the first number past the end.
    static constexpr int kSteps = 8;

    // Both keys are written before the load, since the controller reads them when its scene
    // starts. Tests that call loadNow(1) directly keep whatever the game has stored since.
    void start(int storedStep, int offFlag = 0) {
        store.setInt("TutorialID", storedStep);
        store.setInt("InitialToturial", offFlag);
        scene.registerScene(1, [this](engine::Scene& s) { build(s); });
        scene.loadNow(1);
        step();
    }

    void build(engine::Scene& s) {
        s.createObject("Analytics")->addComponent<AnalyticsFunc>();
        GameObject* ui = s.createObject("UI");
        black = s.createObject("Black", ui);
        dontUse = s.createObject("DontUse", ui);
        tc = s.createObject("Tutorial")->addComponent<TutorialController>();
        tc->black = black;
        tc->dontUse = dontUse;
        // A reload leaves the old pointers dangling, so the lists are emptied before they are
        // filled again.
        panels.clear();
        highlights.clear();
        controls.clear();
        for (int i = 0; i < kSteps; ++i) {
            TotorialStep st;
            panels.push_back(s.createObject("Panel" + std::to_string(i), ui));
            // Panels start switched off, so an active one can only have been opened by the
            // controller.
            panels.back()->setActive(false);
            highlights.push_back(s.createObject("Button" + std::to_string(i), ui));
            controls.push_back(s.createObject("Control" + std::to_string(i), ui));
            // The three lists act differently: activeObj shows only during its step, transfer
            // moves under black for the step and under dontUse after it, and controlObj is
            // switched on and stays on.
            st.activeObj.emplace_back(panels.back());
            st.transfer.emplace_back(highlights.back());
            st.controlObj.emplace_back(controls.back());
            // The controls are also listed as the whole interface, which the controller hides at
            // the start and gives back step by step.
            tc->all_UIobj.emplace_back(controls.back());
            tc->tutorialSteps.push_back(st);
        }
    }

    TutorialController* tc = nullptr;
    GameObject* black = nullptr;
    GameObject* dontUse = nullptr;
    std::vector<GameObject*> panels, highlights, controls;
};

TEST_F(TutorialTest, FreshStoreHidesTheInterfaceAndShowsStepZero) {
    start(0);
    EXPECT_TRUE(panels[0]->activeSelf());
    EXPECT_TRUE(controls[0]->activeSelf());
    for (int i = 1; i < kSteps; ++i) {
        EXPECT_FALSE(controls[static_cast<std::size_t>(i)]->activeSelf()) << i;
    }
    EXPECT_EQ(highlights[0]->parent(), black);
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"tutorial_0"}));
    // This flag marks the event as sent, and later replays look at it.
    EXPECT_EQ(store.getInt("event_tutorial_0"), 1);
}

TEST_F(TutorialTest, ReplayAtStepFiveRestoresTheStepStateWithoutNewEvents) {
    // An earlier run reached step 5 and logged its events.
    for (int i = 0; i <= 5; ++i) {
        // Without these flags the replay of steps 0 to 5 would send six events.
        store.setInt("event_tutorial_" + std::to_string(i), 1);
    }
    start(5);
    EXPECT_EQ(store.getInt("TutorialID"), 5);
    for (int i = 0; i < kSteps; ++i) {
        SCOPED_TRACE(i);
        const auto k = static_cast<std::size_t>(i);
        // The replay runs through every step up to the stored one, so controls pile up from 0 to
        // 5, while only the panel of step 5 is left open.
        EXPECT_EQ(controls[k]->activeSelf(), i <= 5);
        EXPECT_EQ(panels[k]->activeSelf(), i == 5);
        if (i < 5) {
            EXPECT_EQ(highlights[k]->parent(), dontUse);
        } else if (i == 5) {
            EXPECT_EQ(highlights[k]->parent(), black);
        }
    }
    EXPECT_TRUE(analytics.events.empty());

    // Assigning tutorialID performs the step on the spot: the checks below pass without a frame in
    // between.
    tc->tutorialID = 6;
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"tutorial_6"}));
    EXPECT_FALSE(panels[5]->activeSelf());
    EXPECT_TRUE(panels[6]->activeSelf());
    EXPECT_EQ(highlights[5]->parent(), dontUse);

    // A restart replays 0..6 again; nothing is sent twice.
    scene.loadNow(1);
    step();
    EXPECT_EQ(analytics.events.size(), 1u);
    EXPECT_TRUE(panels[6]->activeSelf());
}

TEST_F(TutorialTest, OffFlagStoresStepsButChangesNothingVisible) {
    start(0, 1);
    EXPECT_TRUE(controls[3]->activeSelf()) << "the interface stays as the scene built it";
    EXPECT_FALSE(panels[0]->activeSelf());
    // With the tutorial switched off the new number is still stored, but the step's panel,
    // highlight and event are left alone.
    tc->tutorialID = 7;
    EXPECT_EQ(store.getInt("TutorialID"), 7);
    EXPECT_FALSE(panels[7]->activeSelf());
    EXPECT_NE(highlights[7]->parent(), black);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(TutorialTest, ButtonsMoveTheStepAndOutOfListStepsAreStoredOnly) {
    start(0);
    tc->button_next();
    EXPECT_EQ(store.getInt("TutorialID"), 1);
    EXPECT_TRUE(panels[1]->activeSelf());
    tc->button_changeTutorial(4);
    EXPECT_EQ(store.getInt("TutorialID"), 4);
    EXPECT_TRUE(panels[4]->activeSelf());
    // A step past the list that is set during play is stored and logged as it is. The same kind of
    // number found at start-up is brought down to the last step instead.
    tc->button_changeTutorial(40);
    EXPECT_EQ(store.getInt("TutorialID"), 40);
    EXPECT_TRUE(log.contains("no step 40"));
}

TEST_F(TutorialTest, NegativeStoredStepReplaysNothing) {
    start(-3);
    EXPECT_TRUE(analytics.events.empty());
    // The interface is hidden before the replay, and a replay up to -3 has no steps to give
    // anything back.
    for (GameObject* c : controls) {
        EXPECT_FALSE(c->activeSelf());
    }
    EXPECT_EQ(store.getInt("TutorialID"), -3);
}

TEST_F(TutorialTest, TheLastBannerClosesByItselfOrWithATapAndNeverReturns) {
    for (const bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "tapped" : "timed");
        // The closing of the banner is remembered under this key, so the second pass must forget
        // the first one's.
        store.deleteKey("TutorialLastClosed");
        start(kSteps - 1);
        ASSERT_TRUE(panels[kSteps - 1]->activeSelf());
        if (tap) {
            tc->CloseLastStep();
        } else {
            tc->closeLastAfter = 2.f;
            step(100, 0.01f); // one second
            EXPECT_TRUE(panels[kSteps - 1]->activeSelf()) << "not yet";
            rt.time.timeScale = 0.f; // a held world does not hold the banner
            // The first 100 steps made 1 s and these 110 add 1.1 s, which passes the limit of 2 s
            // only if the timer ignores timeScale.
            step(110, 0.01f);
            rt.time.timeScale = 1.f;
        }
        EXPECT_FALSE(panels[kSteps - 1]->activeSelf());
        EXPECT_EQ(store.getInt("TutorialID"), kSteps - 1) << "the step stays where it is";
        scene.loadNow(1);
        step();
        EXPECT_FALSE(panels[kSteps - 1]->activeSelf()) << "not back after a restart";
        EXPECT_TRUE(controls[kSteps - 1]->activeSelf()) << "the step's controls stay";
    }
}

TEST_F(TutorialTest, StoredStepPastTheLastIsHeldAtTheLastStep) {
    for (const int stored : {kSteps, 1000000, 43000000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(stored);
        analytics.events.clear();
        log.clear();
        start(stored);
        // The store is corrected as well as the running step, so 1000000 becomes 7 for good.
        EXPECT_EQ(store.getInt("TutorialID"), kSteps - 1);
        EXPECT_TRUE(panels[kSteps - 1]->activeSelf());
        EXPECT_EQ(analytics.events.size(), static_cast<std::size_t>(kSteps))
            << "each real step is replayed once; no number beyond them";
        EXPECT_TRUE(log.contains("TutorialID"));
        for (int i = 0; i < kSteps; ++i) {
            // With the flags left in place, the next value in the list would replay the steps
            // without sending events, and the count of eight would fail.
            store.deleteKey("event_tutorial_" + std::to_string(i));
        }
    }
}

} // namespace
