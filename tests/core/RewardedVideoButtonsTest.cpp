// The buttons that ask for rewarded videos, on the fake service: a press
// with no video changes nothing, a watched video grants once, a video closed
// early grants nothing, and the cure needs a syringe.
#include "core/PlayerInformation.h"
#include "core/TutorialController.h"
#include "engine/scene/game_object.h"
#include "engine/services/advertising.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "services/ShowRewardedVideoScript.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <string>

namespace {

using engine::GameObject;

// Puts the fake ad service behind the runtime and builds the managers, the message panels and the
// video script in one scene. The tests press a button, let the fake finish, close or notify, step
// the frames, and compare a snapshot of what can be granted before and after. Requests are counted
// from the calls the fake records, which pile up over a whole test.
class RewardedVideoButtonsTest : public GameFixture {
protected:
    void SetUp() override {
        rt.services.advertising = &ads;
        store.setInt("syringe", 3);
        store.setInt("InitialToturial", 1); // the tutorial's own panels stay out of it
        GameObject* managers = scene.createObject("Managers");
        pi = managers->addComponent<PlayerInformation>();
        pi->DiePanel = scene.createObject("DiePanel");
        inventory = managers->addComponent<Inventory>();
        tutorial = managers->addComponent<TutorialController>();
        errors = managers->addComponent<ErrorSystem>();
        // The order matters: noSyringesPanel() takes the fourth entry by index, so a name added
        // before "NoSyringes" would make the tests watch the wrong panel.
        for (const char* name : {"FullHands", "Unused", "NoCoins", "NoSyringes", "Message"}) {
            GameObject* panel = scene.createObject(name);
            panel->setActive(false);
            errors->errors.emplace_back(panel);
        }
        video = scene.createObject("ADS")->addComponent<ShowRewardedVideoScript>();
        step();
        store.setFloat("player_hp", 0.f); // dead, the panel up, as a cure finds it
    }
    // The fake is a member of this class and is destroyed before the base fixture, so the runtime
    // must let go of its pointer first.
    void TearDown() override { rt.services.advertising = nullptr; }

    // Matches by prefix: rfind with position 0 can only match at the start, so a recorded call
    // with more text after its name still counts.
    int count(const std::string& call) const {
        return static_cast<int>(
            std::count_if(ads.calls.begin(), ads.calls.end(),
                          [&](const auto& c) { return c.rfind(call, 0) == 0; }));
    }
    // What the grants change, read from the store and the boost.
    struct Held {
        int slots, syringes;
        bool boosted, cured;
        bool operator==(const Held&) const = default;
    };
    Held held() const {
        // Cured means health of exactly 100, which is why the tests put player_hp at or below 0
        // before a cure.
        return {store.getInt("open_slots", 0), store.getInt("syringe", 0), pi->timer_x2 > 0.f,
                store.getFloat("player_hp", 0.f) == 100.f};
    }
    GameObject* noSyringesPanel() const { return errors->errors[3].get(); }

    engine::FakeAdvertising ads;
    PlayerInformation* pi = nullptr;
    Inventory* inventory = nullptr;
    TutorialController* tutorial = nullptr;
    ErrorSystem* errors = nullptr;
    ShowRewardedVideoScript* video = nullptr;
};

struct Wired {
    const char* button;
    const char* tag;
    // A plain function pointer, so the lambdas capture nothing. They look up the instance at the
    // press, which lets one constant table serve the new scene of each test.
    void (*press)();
    int slots, syringes; // what a watched video changes
    bool boosted, cured;
};

// For example, the syringe row expects 0 slots, -1 syringe, no boost and a cure. The tutorial's
// row goes through the same request but expects no change at all.
const Wired kWired[] = {
    {"x2 XP", "rewardX2", [] { PlayerInformation::instance->but_x2exp(); }, 0, 0, true, false},
    {"Use a syringe", "CureReward", [] { PlayerInformation::instance->but_cure(); }, 0, -1, false,
     true},
    {"unlock a hand slot", "rewardSlot", [] { Inventory::instance->RewardOpenSlots(); }, 1, 0,
     false, false},
    {"the tutorial's video", "NO", [] { TutorialController::instance->ShowADS(); }, 0, 0, false,
     false},
};

TEST_F(RewardedVideoButtonsTest, WithNoVideoAvailableAPressChangesNothing) {
    for (const Wired& w : kWired) {
        SCOPED_TRACE(w.button);
        const Held before = held();
        w.press();
        step(3);
        // The calls are never cleared between rows, so 0 here also covers the buttons pressed
        // before this one.
        EXPECT_EQ(count("showRewardedVideo"), 0);
        EXPECT_TRUE(video->nameReward.empty());
        EXPECT_EQ(held(), before);
        EXPECT_TRUE(log.contains(std::string("no rewarded video available for \"") + w.tag))
            << "the request reached the script";
    }
}

TEST_F(RewardedVideoButtonsTest, AVideoWatchedToItsEndGrantsOnceAndOneClosedEarlyNothing) {
    for (const Wired& w : kWired) {
        SCOPED_TRACE(w.button);
        // The rows share one scene. Without this reset the boost from the first row would still
        // show in the second, which expects none. Slots and syringes need no reset, as they are
        // compared as differences.
        pi->timer_x2 = 0.f;
        store.setFloat("player_hp", 0.f);
        const int shows = count("showRewardedVideo");
        const int loads = count("loadRewardedVideo");

        // Closed before its end.
        Held before = held();
        ads.setRewardedAvailable(true);
        w.press();
        // Checked before any step: the request goes out within the press itself.
        EXPECT_EQ(count("showRewardedVideo"), shows + 1);
        EXPECT_EQ(video->nameReward, w.tag);
        step(2);
        ads.close();
        step(3);
        EXPECT_EQ(held(), before) << "closed early";

        // Watched to its end: granted with the notification, once.
        ads.setRewardedAvailable(true);
        w.press();
        step(2);
        EXPECT_EQ(held(), before) << "only the notification grants";
        ads.finishVideo();
        ads.close();
        step();
        const Held after = held();
        EXPECT_EQ(after.slots - before.slots, w.slots);
        EXPECT_EQ(after.syringes - before.syringes, w.syringes);
        EXPECT_EQ(after.boosted, w.boosted);
        EXPECT_EQ(after.cured, w.cured);
        // Only the counts are compared again, because a second grant would move them, while the
        // boosted and cured flags would look the same after one grant or two.
        step(30);
        EXPECT_EQ(held().slots, after.slots);
        EXPECT_EQ(held().syringes, after.syringes);
        // The starting count was read before the first video, so this allows a single load over
        // both the one closed early and the one watched.
        EXPECT_EQ(count("loadRewardedVideo"), loads + 1) << "the next video, asked for once";
    }
}

TEST_F(RewardedVideoButtonsTest, TheBoostRunsFromTheRewardOn) {
    ads.setRewardedAvailable(true);
    pi->but_x2exp();
    step();
    EXPECT_EQ(pi->xp_boost, 1);
    ads.finishVideo();
    step(2);
    EXPECT_EQ(pi->xp_boost, 2);
    // A lower bound, since two steps have already run since the reward.
    EXPECT_GT(pi->timer_x2, 119.f);
}

TEST_F(RewardedVideoButtonsTest, WithNoSyringeTheCureSaysWhereOneComesFromAndAsksForNoVideo) {
    pi->DiePanel->setActive(true);
    for (int syringes : {0, -1}) { // -1: a count stored by an older rule
        SCOPED_TRACE(syringes);
        store.setInt("syringe", syringes);
        // The pass before left this panel showing, so without hiding it the second pass could
        // succeed on the old message.
        noSyringesPanel()->setActive(false);
        // With a video ready, the missing request can only come from the syringe count.
        ads.setRewardedAvailable(true);
        pi->but_cure();
        step(3);
        EXPECT_TRUE(noSyringesPanel()->activeSelf());
        EXPECT_EQ(count("showRewardedVideo"), 0);
        EXPECT_TRUE(video->nameReward.empty());
        EXPECT_TRUE(pi->DiePanel->activeSelf()) << "still dead";
        // The default of 1 makes a deleted key fail here instead of passing as 0.
        EXPECT_EQ(store.getFloat("player_hp", 1.f), 0.f);
    }
    // With one, the message stays away and the video is asked for.
    store.setInt("syringe", 1);
    noSyringesPanel()->setActive(false);
    pi->but_cure();
    EXPECT_EQ(count("showRewardedVideo"), 1);
    EXPECT_FALSE(noSyringesPanel()->activeSelf());
}

TEST_F(RewardedVideoButtonsTest, ACureThatArrivesWithNoSyringeLeftStillCuresAndCountsNoDebt) {
    store.setInt("syringe", 1);
    ads.setRewardedAvailable(true);
    pi->but_cure();
    step();
    ads.finishVideo();
    step();
    // The default of -7 tells a missing key from a stored 0. The rest of the test needs the
    // syringe really spent, so a failure stops it here.
    ASSERT_EQ(store.getInt("syringe", -7), 0);

    // The same notification again, with the last syringe spent.
    pi->DiePanel->setActive(true);
    // Below zero on purpose: a cure that added 100 would end at 95, so the check for 100 shows
    // that health is set, not raised.
    store.setFloat("player_hp", -5.f);
    ads.notify(engine::AdEvent{engine::AdEventKind::Rewarded});
    step();
    EXPECT_EQ(store.getInt("syringe", -7), 0);
    EXPECT_EQ(store.getFloat("player_hp", 0.f), 100.f);
    EXPECT_FALSE(pi->DiePanel->activeSelf());
}

TEST_F(RewardedVideoButtonsTest, WithoutTheVideoScriptAPressIsLoggedAndGrantsNothing) {
    // The fixture's video pointer must not be used after this, so the test looks only at the log,
    // the fake's calls and the store.
    scene.destroy(&video->gameObject());
    step();
    ads.setRewardedAvailable(true);
    const Held before = held();
    for (const Wired& w : kWired) {
        SCOPED_TRACE(w.button);
        // Cleared for each row, so the line found below comes from this press.
        log.clear();
        w.press();
        step();
        EXPECT_TRUE(log.contains(std::string("rewarded video \"") + w.tag + "\" requested, but"));
    }
    EXPECT_EQ(count("showRewardedVideo"), 0);
    EXPECT_EQ(held(), before);
}

} // namespace
