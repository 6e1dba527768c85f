// Rewarded videos on the fake service: what a request shows, what a
// "rewarded" notification grants, and what nothing grants.
#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "engine/services/advertising.h"
#include "inventory/Inventory.h"
#include "services/ShowRewardedVideoScript.h"
#include "support/FakeVideos.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <string>

namespace {

// Watches the grants through their effects: the cure reward lowers the stored syringe count, the
// slot reward raises open_slots, and the X2 reward sets a timer. The managers that carry out these
// grants live in the scene beside the script.
class RewardedVideoScriptTest : public GameFixture {
protected:
    void SetUp() override {
        rt.services.advertising = &ads;
        // The count is stored before the managers are created, so the tests start from five
        // syringes and read a grant as a drop to four.
        store.setInt("syringe", 5);
        engine::GameObject* managers = scene.createObject("Managers");
        pi = managers->addComponent<PlayerInformation>();
        inventory = managers->addComponent<Inventory>();
        adsObject = scene.createObject("ADS");
        video = adsObject->addComponent<ShowRewardedVideoScript>();
        // Runs the start-up of the components, which includes the first load request; the counts
        // of loads in the tests therefore begin at 1.
        step();
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with the
        // wrong instance.
        ASSERT_EQ(ShowRewardedVideoScript::instance.get(), video);
    }
    void TearDown() override { rt.services.advertising = nullptr; }

    int loads() const {
        return static_cast<int>(
            std::count(ads.calls.begin(), ads.calls.end(), "loadRewardedVideo"));
    }
    int shows() const { return videosShown(ads); }
    int syringes() const { return store.getInt("syringe", 0); }

    // A video for the tag, shown and watched to its end, rewards delivered.
    void watch(const std::string& tag) {
        // The step is passed in as a callback because the shared helper has no access to this
        // fixture's frame loop, and rewards arrive only when frames run.
        watchVideo(ads, *video, tag, [this] { step(); });
    }

    engine::FakeAdvertising ads;
    PlayerInformation* pi = nullptr;
    Inventory* inventory = nullptr;
    engine::GameObject* adsObject = nullptr;
    ShowRewardedVideoScript* video = nullptr;
};

// Follows one reward through its stages: request, show, end of the video, delivery on the next
// frame. The syringe count may change only at the last of them.
TEST_F(RewardedVideoScriptTest, StartRequestsAVideoAndTheRewardWaitsForItsNotification) {
    EXPECT_EQ(loads(), 1) << "start-up asks for the first video";
    EXPECT_TRUE(video->nameReward.empty());

    // None available: dropped, nothing shown, the tag untouched.
    video->ShowRewardedVideoButtonClicked("CureReward");
    step();
    EXPECT_EQ(shows(), 0);
    EXPECT_TRUE(video->nameReward.empty());
    EXPECT_EQ(syringes(), 5);

    // The tag is stored only when a video is really shown, which is why the dropped request above
    // left it empty.
    ads.setRewardedAvailable(true);
    video->ShowRewardedVideoButtonClicked("CureReward");
    EXPECT_EQ(shows(), 1);
    EXPECT_EQ(video->nameReward, "CureReward");
    step(3); // opened, started
    EXPECT_EQ(syringes(), 5) << "a video that is only playing grants nothing";

    // Finishing the video only queues the notification. The grant and the next load request both
    // happen in the step that follows, taking the syringes from 5 to 4 and the loads from 1 to 2.
    ads.finishVideo();
    EXPECT_EQ(syringes(), 5) << "notifications wait for the next frame";
    step();
    EXPECT_EQ(syringes(), 4);
    EXPECT_EQ(loads(), 2) << "the next video is requested after the reward";
    EXPECT_EQ(video->nameReward, "CureReward") << "the dispatch does not clear the tag";

    ads.close();
    step(3);
    EXPECT_EQ(syringes(), 4) << "closing after the reward grants nothing more";
}

TEST_F(RewardedVideoScriptTest, ClosedEarlyOrFailedShowGrantsNothing) {
    ads.setRewardedAvailable(true);
    video->ShowRewardedVideoButtonClicked("CureReward");
    step();
    // The tag is already stored at this point, so this proves that closing alone does not grant
    // it.
    ads.close(); // before its end
    step(3);
    EXPECT_EQ(syringes(), 5);

    // Availability is set again so that the request gets past that check and fails in the show
    // itself, not by being dropped beforehand.
    ads.setRewardedAvailable(true);
    ads.failNextShow();
    video->ShowRewardedVideoButtonClicked("CureReward");
    step(3);
    EXPECT_EQ(syringes(), 5);
    EXPECT_TRUE(log.contains("rewarded video show failed"));
    EXPECT_EQ(loads(), 1) << "only a reward asks for the next video";
}

TEST_F(RewardedVideoScriptTest, EachRewardedNotificationGrantsTheLastShownTagOnce) {
    watch("CureReward");
    EXPECT_EQ(syringes(), 4);

    // Repeated notifications without a new request: the same reward again.
    ads.notify(engine::AdEvent{engine::AdEventKind::Rewarded});
    // The tag is kept after a grant, so two more notifications grant it twice: syringes go from 4
    // to 2. Loads are one from start-up, one from the watched video and two from these, which
    // makes 4.
    ads.notify(engine::AdEvent{engine::AdEventKind::Rewarded});
    step();
    EXPECT_EQ(syringes(), 2);
    EXPECT_EQ(loads(), 4);

    // A newer shown video's tag wins; the placement does not choose.
    ads.setRewardedAvailable(true);
    video->ShowRewardedVideoButtonClicked("rewardSlot");
    // The event names the cure reward as its placement, but the last shown tag is "rewardSlot", so
    // a slot opens and the syringes stay at 2.
    ads.notify(engine::AdEvent{engine::AdEventKind::Rewarded, "", false, "CureReward"});
    step();
    EXPECT_EQ(inventory->open_slots, 1);
    EXPECT_EQ(syringes(), 2);

    // The demand-only family is only logged.
    ads.notify(engine::AdEvent{engine::AdEventKind::Rewarded, "0", false, "CureReward"});
    step();
    EXPECT_EQ(inventory->open_slots, 1);
    EXPECT_EQ(loads(), 5);
}

// NoManager means that the tag is known but the object that would carry out the grant is not in
// this scene, which must be logged. Nothing means an unknown tag, which gives no such line. Tags
// are compared exactly, so a different case, a trailing space or a line break makes a tag unknown.
TEST_F(RewardedVideoScriptTest, TheTagAloneChoosesTheGrantAndOnlyExactTagsGrant) {
    enum Grant { Slot, X2, Cure, NoManager, Nothing };
    const struct {
        const char* tag;
        Grant grant;
    } cases[] = {
        {"rewardSlot", Slot},
        {"fastCraft", NoManager}, // this scene has no crafting panel
        {"rewardX2", X2},
        {"rewardGift", NoManager}, // granted by scripts this scene lacks
        {"dailyReward", NoManager},
        {"boxRewardTime", NoManager}, // no loot box popup here
        {"RewardVideoSlotBox", NoManager},
        {"CureReward", Cure},
        {"NO", Nothing},
        {"rewardx2", Nothing},
        {"CureReward ", Nothing},
        {"rewardSlot\n", Nothing},
        {"", Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("tag '") + c.tag + "'");
        // The cases share one scene and their grants add up, so counts are compared with their
        // values before the case. The timer and the log are reset instead, or the X2 case and
        // earlier warnings would show in later ones.
        pi->timer_x2 = 0.f;
        const int slotsBefore = inventory->open_slots;
        const int syringesBefore = syringes();
        const int loadsBefore = loads();
        log.clear();

        watch(c.tag);

        EXPECT_EQ(video->nameReward, c.tag);
        EXPECT_EQ(inventory->open_slots - slotsBefore, c.grant == Slot ? 1 : 0);
        EXPECT_EQ(pi->timer_x2 > 0.f, c.grant == X2);
        // The operands are swapped compared with the slots because this grant uses up a syringe: 5
        // before and 4 after gives 1.
        EXPECT_EQ(syringesBefore - syringes(), c.grant == Cure ? 1 : 0);
        // Both pieces are needed: the first ties the message to this tag, the second to the
        // missing manager. For "fastCraft" the log must contain "fastCraft" in quotes, followed by
        // a colon and "no".
        EXPECT_EQ(log.contains(std::string("\"") + c.tag + "\": no ") &&
                      log.contains("to grant it"),
                  c.grant == NoManager);
        EXPECT_EQ(loads() - loadsBefore, 1) << "every reward asks for the next video";
    }
}

// No frame is stepped in this test, so the grants must happen during the call. The second half
// removes the service altogether to show that the development path does not touch it.
TEST_F(RewardedVideoScriptTest, DevelopmentRunGrantsAtOnceWithoutTheService) {
    rt.settings["dev"] = "true";
    video->ShowRewardedVideoButtonClicked("CureReward");
    EXPECT_EQ(syringes(), 4) << "granted inside the request";
    EXPECT_EQ(video->nameReward, "CureReward");
    EXPECT_EQ(shows(), 0);

    rt.services.advertising = nullptr;
    video->ShowRewardedVideoButtonClicked("rewardSlot");
    EXPECT_EQ(inventory->open_slots, 1);
}

TEST_F(RewardedVideoScriptTest, ADestroyedScriptHearsNoReward) {
    ads.setRewardedAvailable(true);
    video->ShowRewardedVideoButtonClicked("CureReward");
    step();
    ads.finishVideo();
    // The reward is already queued when the object is destroyed. A handler that outlived its
    // script would take a syringe and make a second load request on the next frame.
    scene.destroy(adsObject); // gone by the end of this frame, before delivery
    step(3);
    EXPECT_EQ(syringes(), 5);
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(ShowRewardedVideoScript::instance.get(), nullptr);
}

TEST_F(RewardedVideoScriptTest, WithoutAServiceNothingHappensAndItIsLoggedOnce) {
    rt.services.advertising = nullptr;
    // The script from SetUp has already started with a service, so a second one is needed to go
    // through start-up without any.
    engine::GameObject* other = scene.createObject("ADS2");
    auto* lone = other->addComponent<ShowRewardedVideoScript>();
    step();
    lone->ShowRewardedVideoButtonClicked("CureReward");
    lone->ShowRewardedVideoButtonClicked("CureReward");
    step();
    EXPECT_EQ(syringes(), 5);
    // One start-up and two requests run without a service, yet the message may appear only once.
    EXPECT_EQ(log.count("ShowRewardedVideoScript: no advertising service"), 1);
}

} // namespace
