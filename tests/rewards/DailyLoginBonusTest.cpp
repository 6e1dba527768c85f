// The daily series on the fixture's stopped wall clock: the order of the
// gifts, the waits between them, a new date, the video grant, and stored
// values that cannot be right.
#include "RewardsFixture.h"

namespace {

class DailyLoginBonusTest : public RewardsFixture {
protected:
    int coins() const { return store.getInt("coins", 0); }
    int syringes() const { return store.getInt("syringe", 0); }
    bool shownSelf(const engine::GameObject* o) const { return o && o->activeSelf(); }
    // The countdown is shown and hidden through the text's parent object, so the text's own flag
    // says nothing here.
    bool countdownShown() const { return shownSelf(daily->timer_text->gameObject().parent()); }
    std::string countdown() const { return daily->timer_text->text; }
    // Which of the popup's three states shows: "free", "gift", "wait" or "none".
    std::string offered() const {
        const bool free = shownSelf(daily->button_gift_free.get());
        const bool gift = shownSelf(daily->button_gift.get());
        const bool none = shownSelf(daily->text_noGift.get());
        const bool wait = countdownShown();
        // The flags add up as 0 or 1 each. The choice below takes the first one set, so its order
        // matters only when this check has failed.
        EXPECT_LE(free + gift + none + wait, 1) << "one state at a time";
        return free ? "free" : gift ? "gift" : wait ? "wait" : none ? "none" : "";
    }
    // The marks of the four cards: 't' taken, 'n' next, '.' neither.
    std::string marks() const {
        std::string m;
        for (engine::GameObject* card : cards) {
            // The third and fourth children of a card are its taken and next marks; reordering
            // them in the fixture would break this.
            const bool taken = card->child(2)->activeSelf(), next = card->child(3)->activeSelf();
            EXPECT_FALSE(taken && next);
            m += taken ? 't' : next ? 'n' : '.';
        }
        return m;
    }
};

TEST_F(DailyLoginBonusTest, FourGiftsADayWithFiveMinutesBetweenThemAndANewSeriesOnANewDate) {
    load();
    EXPECT_EQ(store.getInt("id_gift"), 0) << "the first start reads date \"null\"";
    EXPECT_EQ(store.getText("date_gift"), "12/18/2025");
    EXPECT_EQ(offered(), "free");
    EXPECT_EQ(marks(), "n...");

    // The coin gifts pay 1, 5 and 10, so the balance runs 1, 6, 16 through this test.
    daily->button_getGift();
    step();
    EXPECT_EQ(coins(), 1);
    EXPECT_EQ(store.getText("timer_gift"), "") << "the first gift starts no wait";
    EXPECT_EQ(offered(), "gift");
    EXPECT_EQ(marks(), "tn..");

    daily->button_getGift();
    EXPECT_EQ(coins(), 6);
    // The end time is compared before the clock moves on, since it is counted from now.
    EXPECT_EQ(store.getText("timer_gift"), endIn(300));
    clock.advance(1);
    step();
    EXPECT_EQ(offered(), "wait");
    EXPECT_EQ(countdown(), "04:59");
    // 299 - 52 leaves 247 seconds, which is 4 minutes and 7 seconds. The next advance of 237
    // leaves 10.
    clock.advance(52);
    step();
    EXPECT_EQ(countdown(), "04:7") << "seconds without their leading zero";
    clock.advance(4 * 60 - 3);
    step();
    EXPECT_EQ(countdown(), "00:10");
    daily->button_getGift(); // a grant while waiting is not offered, but the script allows it
    EXPECT_EQ(coins(), 16);

    // Restarting on the same day: index and wait stay.
    restart();
    EXPECT_EQ(store.getInt("id_gift"), 3);
    EXPECT_EQ(offered(), "wait");
    EXPECT_EQ(marks(), "tttn");
    // The early take of gift 2 began a wait of its own, so a full 300 seconds have to pass, and
    // one more.
    clock.advance(301);
    step();
    EXPECT_EQ(offered(), "gift");

    daily->button_getGift();
    step();
    EXPECT_EQ(syringes(), 1) << "gift 3 is a syringe";
    EXPECT_EQ(coins(), 16);
    EXPECT_EQ(offered(), "none");
    EXPECT_EQ(marks(), "tttt");
    // With the index at 4, neither a direct take nor the video's reward call may pay anything.
    daily->button_getGift();
    daily->RewardDalyGift();
    step();
    EXPECT_EQ(coins(), 16);
    EXPECT_EQ(syringes(), 1);
    EXPECT_EQ(store.getInt("id_gift"), 4) << "nothing more today";
    clock.advance(3600);
    step();
    EXPECT_EQ(offered(), "none") << "the day turns only at a scene start";

    // The next day, with gift 2 taken and a wait running: a new series.
    store.setInt("id_gift", 3);
    store.setText("timer_gift", endIn(200));
    // Less than 24 hours have gone by, so it is the changed date that starts the new series and
    // not the time passed.
    clock.set({2025, 12, 19, 0, 0, 1});
    restart();
    EXPECT_EQ(store.getInt("id_gift"), 0);
    EXPECT_EQ(store.getText("timer_gift"), "");
    EXPECT_EQ(store.getText("date_gift"), "12/19/2025");
    EXPECT_EQ(offered(), "free");
}

TEST_F(DailyLoginBonusTest, AVideoGrantsExactlyWhatADirectTakeGrants) {
    load();
    for (int g = 0; g < DailyLoginBonus::kGifts; ++g) {
        SCOPED_TRACE(g);
        // Coins and syringes are differences, as the balance carries over from take to take; the
        // index and the timer are the stored values.
        struct Result {
            int coins, syringes, next;
            std::string timer;
        };
        auto take = [&](bool byVideo) {
            // Both ways start from the same index with no wait running. The script is not
            // restarted, so it has to work from what the store holds now.
            store.setInt("id_gift", g);
            store.setText("timer_gift", "");
            const int c = coins(), s = syringes();
            if (byVideo) {
                // This press must pay nothing. The ad is then made available, asked for again,
                // finished and closed, and the payment is read after a few more steps.
                daily->button_getGiftReward();
                EXPECT_EQ(coins() - c + syringes() - s, 0) << "nothing before the video ends";
                ads.setRewardedAvailable(true);
                daily->button_getGiftReward();
                step();
                ads.finishVideo();
                ads.close();
                step(3);
            } else {
                daily->button_getGift();
                step(3);
            }
            return Result{coins() - c, syringes() - s, store.getInt("id_gift"),
                          store.getText("timer_gift")};
        };
        // The direct take runs first. The clock stands still between the two, so both timers can
        // be compared as equal text.
        const Result direct = take(false), byVideo = take(true);
        EXPECT_EQ(byVideo.coins, direct.coins);
        EXPECT_EQ(byVideo.syringes, direct.syringes);
        EXPECT_EQ(byVideo.next, direct.next);
        EXPECT_EQ(byVideo.timer, direct.timer);
        const int kCoins[] = {1, 5, 10, 0};
        EXPECT_EQ(direct.coins, kCoins[g]);
        EXPECT_EQ(direct.syringes, g == 3 ? 1 : 0);
        EXPECT_EQ(direct.next, g + 1);
        EXPECT_EQ(direct.timer, g == 0 ? "" : endIn(300));
    }
}

TEST_F(DailyLoginBonusTest, StoredValuesThatCannotBeRightAreDroppedOrHeldToTheirRange) {
    const std::string today = "12/18/2025";
    enum Kind { Int, Text, Float };
    // Each case spoils one key of a good state in which gift 2 is next. An index of the wrong type
    // or too high ends the day at 4, a negative one is raised to 0, an unusable date starts a new
    // series, and an unreadable timer drops the wait but keeps the index.
    const struct {
        const char* key;
        Kind kind;
        std::string value;
        int id_gift;         // after start
        const char* offered; // on the first frame
        const char* logged;  // part of the log line, "" for none
    } cases[] = {
        {"id_gift", Text, "2", 4, "none", "\"id_gift\" holds no int"},
        {"id_gift", Float, "1.5", 4, "none", "\"id_gift\" holds no int"},
        {"id_gift", Int, "-3", 0, "free", "id_gift -3 is out of 0..4"},
        {"id_gift", Int, "2147483647", 4, "none", "is out of 0..4"},
        {"date_gift", Int, "20251218", 0, "free", "\"date_gift\" holds no text"},
        {"date_gift", Text, "18.12.2025", 0, "free", ""},
        {"timer_gift", Int, "300", 2, "gift", "\"timer_gift\" holds no text"},
        {"timer_gift", Text, "soon", 2, "gift", "does not read"},
        {"timer_gift", Text, engine::text::formatDateTime({2099, 12, 18, 15, 4, 5}), 2, "wait",
         "lies beyond one wait"},
        {"timer_gift", Text, engine::text::formatDateTime({1970, 1, 1, 0, 0, 0}), 2, "gift", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // The keys are removed first so that neither a value nor its type is left from the case
        // before. A timer that stays missing means no wait.
        for (const char* k : {"id_gift", "date_gift", "timer_gift"}) {
            store.deleteKey(k);
        }
        store.setInt("id_gift", 2);
        store.setText("date_gift", today);
        switch (c.kind) {
        case Int:
            store.setInt(c.key, std::stoi(c.value));
            break;
        case Float:
            store.setFloat(c.key, std::stof(c.value));
            break;
        case Text:
            store.setText(c.key, c.value);
            break;
        }
        // Cleared before the restart, so that a line found below was logged by this start.
        log.clear();
        restart();
        step();
        EXPECT_EQ(daily->id_gift, c.id_gift) << "a dropped key reads as 4";
        EXPECT_EQ(std::string(c.offered), [&] {
            if (daily->button_gift_free->activeSelf())
                return "free";
            if (daily->button_gift->activeSelf())
                return "gift";
            if (daily->timer_text->gameObject().parent()->activeSelf())
                return "wait";
            return daily->text_noGift->activeSelf() ? "none" : "";
        }());
        // An empty entry means the log is not checked, not that it has to be empty.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        if (std::string(c.offered) == "wait") {
            // The stored end in 2099 is cut to 300 seconds from now, and the seconds show as a
            // single 0 because they are not padded.
            EXPECT_EQ(countdown(), "05:0") << "held to one wait from now";
        }
    }
}

} // namespace
