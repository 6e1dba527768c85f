// The popup over the aimed loot box: its three looks, the four-hour wait on
// the wall clock, shortened by a video or for coins, and the reward that
// opens the box on contents drawn once and kept across restarts.
#include "LootFixture.h"

namespace {

// Drives the popup by dropping a box, pointing popup->box at it and running a frame, then reads
// back the shown controls, the texts and the stored record. The box's whole state lies in
// OpenTime: empty before the wait, a coming instant during it, a past one once the reward is due.
// Opening sets it, and a video or coins move it earlier. The controls follow on the next frame, so
// a step belongs between a change and a look at them. getReward hands the box to the panel, which
// keeps the contents in the store under the box's id_box.
class LootBoxTest : public LootFixture {
protected:
    // A box in the crosshair (3 units ahead), the popup on it.
    BoxWithLoot* aimed(std::int64_t secondsLeft) {
        BoxWithLoot* b = drop(0, {0.f, 0.f, 3.25f});
        // Zero leaves OpenTime empty, which is a wait not yet begun; a test that needs a finished
        // wait sets endIn(-1) itself.
        if (secondsLeft > 0) {
            b->OpenTime = endIn(secondsLeft);
        }
        popup->box = b;
        step();
        return b;
    }
    // A missing object counts as hidden. Only its own flag is read, so a part can count as shown
    // while its parent is off.
    bool shownNow(const engine::Ref<engine::GameObject>& o) const { return o && o->activeSelf(); }
    bool coinsErrorShown() const { return errorPanels[2]->activeSelf(); }
};

TEST_F(LootBoxTest, TheWaitShowsItsCountdownPriceAndVideoByTheHoursLeft) {
    // The price is 20 for each whole hour left and 20 more: 3:59 gives 3 * 20 + 20 = 80, and 59
    // seconds give 0 + 20 = 20. Countdown fields carry no leading zeros.
    const struct {
        std::int64_t left;
        const char* countdown;
        const char* price;
        bool video;
    } cases[] = {
        {3 * kHour + 59 * 60, "3:59:0", "80", true},
        {2 * kHour + 5 * 60 + 9, "2:5:9", "60", true},
        {kHour + 30 * 60, "1:30:0", "40", false},
        {59, "0:0:59", "20", false},
    };
    load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countdown);
        BoxWithLoot* b = aimed(c.left);
        EXPECT_TRUE(shownNow(popup->poput));
        EXPECT_EQ(popup->timer->text, c.countdown);
        EXPECT_EQ(popup->text_coins->text, c.price);
        EXPECT_EQ(shownNow(popup->reward), c.video);
        EXPECT_TRUE(shownNow(popup->but_fastOpen));
        EXPECT_TRUE(shownNow(popup->timerGo));
        EXPECT_FALSE(shownNow(popup->but_open));
        EXPECT_FALSE(shownNow(popup->but_getReward));
        // All cases share one loaded scene, so the box goes and the popup lets go of it before the
        // next case drops its own.
        scene.destroy(&b->gameObject());
        popup->box = nullptr;
        step();
        EXPECT_FALSE(shownNow(popup->poput)) << "no box aimed at, no popup";
    }
}

TEST_F(LootBoxTest, ABoxIsOpenedWaitedForAndReadyFourHoursLaterOnTheWallClock) {
    load();
    BoxWithLoot* b = aimed(0);
    EXPECT_TRUE(shownNow(popup->but_open));
    EXPECT_FALSE(shownNow(popup->timerGo));
    EXPECT_EQ(popup->timer->text, "");

    popup->openBox();
    // OpenTime holds the instant the wait ends, not a length, so moving the clock alone uses the
    // wait up.
    EXPECT_EQ(b->OpenTime, endIn(4 * kHour));
    // No frame has run since openBox, so the record must have been written by that call itself.
    EXPECT_NE(text("map0_loots_0")->find(b->OpenTime), std::string::npos)
        << "the start of the wait is saved at once";
    step();
    EXPECT_EQ(popup->timer->text, "4:0:0");
    clock.set(clock.now().addSeconds(4 * kHour));
    step();
    EXPECT_TRUE(shownNow(popup->but_fastOpen)) << "the very second of the end is not yet over";

    // Now the time left is -1 second, below zero, and the reward control replaces the pay control.
    clock.set(clock.now().addSeconds(1));
    step();
    EXPECT_TRUE(shownNow(popup->but_getReward));
    EXPECT_FALSE(shownNow(popup->but_fastOpen));
    EXPECT_FALSE(shownNow(popup->reward));
    EXPECT_EQ(popup->timer->text, "");
}

TEST_F(LootBoxTest, CoinsTakeTenHoursOffAndTooFewChangeNothing) {
    load();
    BoxWithLoot* b = aimed(3 * kHour + 59 * 60);
    const std::string end = b->OpenTime;
    // With 3:59 left the price is 80, so 79 is one coin short; both the coins and the end must
    // stay as they were.
    player->coins = 79;
    popup->fastOpen();
    step();
    EXPECT_TRUE(coinsErrorShown());
    EXPECT_EQ(b->OpenTime, end);
    EXPECT_EQ(player->coins, 79);

    player->coins = 100;
    popup->fastOpen();
    EXPECT_EQ(player->coins, 20);
    // 3:59 less ten hours is -6:01: the end moves into the past and is not held at the present.
    EXPECT_EQ(b->OpenTime, endIn(3 * kHour + 59 * 60 - 10 * kHour));
    EXPECT_NE(text("map0_loots_0")->find(b->OpenTime), std::string::npos);
    step();
    EXPECT_TRUE(shownNow(popup->but_getReward)) << "less than ten hours left: ready at once";
}

TEST_F(LootBoxTest, TwoVideosFromTwoFortyLeaveOneFortyAndHideTheVideo) {
    load();
    BoxWithLoot* b = aimed(2 * kHour + 40 * 60);
    EXPECT_TRUE(shownNow(popup->reward));
    for (int i = 0; i < 2; ++i) {
        // Availability is set again for each round, before the request that needs it.
        ads.setRewardedAvailable(true);
        popup->rewardTime();
        ASSERT_EQ(videosShown(ads), i + 1) << "asked through the video service";
        watchShownVideo(ads, [this] { step(); });
    }
    // Each video takes off 30 minutes: 2:40, 2:10, 1:40. The last has only one whole hour left,
    // too few for another video.
    EXPECT_EQ(b->OpenTime, endIn(kHour + 40 * 60));
    EXPECT_EQ(popup->timer->text, "1:40:0");
    EXPECT_FALSE(shownNow(popup->reward));
    EXPECT_NE(text("map0_loots_0")->find(b->OpenTime), std::string::npos);
}

TEST_F(LootBoxTest, AnOpenTimeThatDoesNotReadCountsAsOverAfterALogLine) {
    store.setInt("map0_loot_objects", 1);
    // The twelfth field is the OpenTime. It is not empty, so the box must not pass for one whose
    // wait has yet to begin.
    store.setText("map0_loots_0", "0|0|0|3.25|0|0|0|1|1|1|1|31.12.2025 15:04:05|2");
    load();
    ASSERT_EQ(boxes().size(), 1u);
    popup->box = boxes()[0];
    step();
    EXPECT_TRUE(log.contains("does not read as a date"));
    EXPECT_TRUE(shownNow(popup->but_getReward));
    popup->getReward();
    EXPECT_TRUE(boxPanel->activeSelf());
}

TEST_F(LootBoxTest, TheRewardDrawsOnceAndAHalfEmptiedBoxOutlivesARestart) {
    load();
    BoxWithLoot* b = aimed(0);
    b->OpenTime = endIn(-1);
    // Kept as a number because the restart rebuilds the scene and b no longer points to a live
    // box.
    const int id = b->id_box;
    step();
    popup->getReward();
    EXPECT_TRUE(screen->activeSelf()) << "the inventory screen opens on the box";
    EXPECT_TRUE(boxPanel->activeSelf());
    EXPECT_FALSE(equipPanel->activeSelf());
    EXPECT_EQ(panelItems(), 3);
    for (int k = 0; k < 3; ++k) {
        // inPanel gives "itemID/amount", and stoi stops at the slash: "2/1" reads as 2.
        const int kind = std::stoi(inPanel(k));
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 3) << "drawn from the box's own list";
        EXPECT_TRUE(text(BoxController::SlotKey(true, id, k)).has_value());
    }
    EXPECT_TRUE(BoxController::haveSpawn(id));
    const std::string left = inPanel(1) + "|" + inPanel(2);

    // One item taken by hand (as a drag does), the panel closed.
    Slot::ItemIn(*panelSlots[0])->gameObject().setParent(bags[0]);
    // Moving the item by hand leaves its stored record behind, so the panel is saved while it
    // still shows what is left, and only then cleared.
    panel->SaveBoxLoot();
    panel->ClearBoxPanel();
    step();
    EXPECT_FALSE(boxPanel->activeSelf());
    EXPECT_TRUE(equipPanel->activeSelf());
    // An emptied slot has no record at all, rather than an empty one.
    EXPECT_FALSE(text(BoxController::SlotKey(true, id, 0)).has_value());

    // Reopened at once: nothing new is drawn.
    b->OpenBox();
    EXPECT_EQ(inPanel(1) + "|" + inPanel(2), left);
    EXPECT_EQ(panelItems(), 2);
    panel->ClearBoxPanel();
    step();

    restart();
    ASSERT_EQ(boxes().size(), 1u) << "the box stays in the world until emptied";
    BoxWithLoot* again = boxes()[0];
    EXPECT_EQ(again->id_box, id);
    popup->box = again;
    step();
    EXPECT_TRUE(shownNow(popup->but_getReward)) << "its wait stays over";
    popup->getReward();
    EXPECT_EQ(inPanel(1) + "|" + inPanel(2), left);
    EXPECT_EQ(panelItems(), 2);
}

TEST_F(LootBoxTest, KeysDoWhatTheShownControlsDo) {
    load();
    BoxWithLoot* b = aimed(0);
    // Down and up come in separate frames, so the next press of a key starts from a released key.
    auto press = [this](engine::Key key) {
        scripted.next(engine::InputEvent::keyDown(key));
        step();
        scripted.next(engine::InputEvent::keyUp(key));
        step();
    };
    press(LootBox::kPayKey);
    press(LootBox::kVideoKey);
    EXPECT_EQ(b->OpenTime, "") << "no pay nor video before the wait";
    EXPECT_EQ(videosShown(ads), 0);
    press(LootBox::kOpenKey);
    EXPECT_EQ(b->OpenTime, endIn(4 * kHour));
    ads.setRewardedAvailable(true);
    press(LootBox::kVideoKey);
    EXPECT_EQ(videosShown(ads), 1);
    // The video was shown but not watched to its end, so four hours are still left: 4 * 20 + 20 =
    // 100 of the 200 coins.
    player->coins = 200;
    press(LootBox::kPayKey);
    EXPECT_EQ(player->coins, 100);
    EXPECT_TRUE(shownNow(popup->but_getReward));
    // The key that started the wait now takes the reward, as the box has moved on to its last
    // state.
    press(LootBox::kOpenKey);
    EXPECT_TRUE(boxPanel->activeSelf());
}

TEST_F(LootBoxTest, RewardsReachThePopupAndThePanelThroughTheDispatch) {
    load();
    BoxWithLoot* b = aimed(3 * kHour);
    // The reward is named directly, without a call to rewardTime: three hours become 2:30.
    watch("boxRewardTime");
    EXPECT_EQ(b->OpenTime, endIn(2 * kHour + 30 * 60));

    b->OpenTime = endIn(-1);
    step();
    // The panel must be open on this box first, as the video's slots are stored under its id_box.
    popup->getReward();
    ads.setRewardedAvailable(true);
    panel->ButRewardVideoSlot();
    watchShownVideo(ads, [this] { step(); });
    EXPECT_EQ(store.getInt("box_id_" + std::to_string(b->id_box) + "_countVideoSlots"), 7);
}

} // namespace
