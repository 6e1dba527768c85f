// The random gift: held back by the tutorial, a cooldown of play seconds
// after each gift, and a gift in the world that a restart keeps.
#include "RewardsFixture.h"

namespace {

class RandomGiftTest : public RewardsFixture {
protected:
    bool giftShown() const { return random->gift->activeSelf(); }
    // Loose items lying at the gift's spot.
    int giftsAtSpot() const {
        int n = 0;
        for (const auto& ref : save->looseItems) {
            if (ref &&
                glm::distance(ref->transform().position(), spot->transform().position()) < 1e-3f) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(RandomGiftTest, ShowsFromTutorialStepSixteenAndHidesForFiveSecondsAfterAGift) {
    store.setInt("TutorialID", 15);
    load();
    step(600, 0.05f); // half a minute at a timer of 0
    EXPECT_FALSE(giftShown()) << "not before step 16";
    store.setInt("TutorialID", 16);
    step();
    EXPECT_TRUE(giftShown());

    watch("rewardGift");
    EXPECT_FALSE(giftShown());
    EXPECT_EQ(store.getInt("randomGiftTimer"), RandomGift::kCooldownSeconds);
    EXPECT_EQ(giftsAtSpot(), 1);
    EXPECT_EQ(store.getInt("map0_loose_objects"), 1) << "stored in the frame of the grant";

    step(240, 0.02f); // 4.8 s
    EXPECT_FALSE(giftShown());
    step(30, 0.02f); // 5.4 s
    EXPECT_TRUE(giftShown());
    EXPECT_EQ(store.getInt("randomGiftTimer"), 0);

    // The gift lies where it was placed after a restart, and only once.
    restart();
    EXPECT_EQ(giftsAtSpot(), 1);
    EXPECT_EQ(save->looseItems.size(), 1u);
}

TEST_F(RandomGiftTest, TheCooldownResumesAfterARestartAndBadStoredValuesAreHeldToIt) {
    store.setInt("TutorialID", 16);
    enum Kind { Int, Text, Float };
    const struct {
        Kind kind;
        const char* value;
        int timer; // after start
        const char* logged;
    } cases[] = {
        {Int, "3", 3, ""},
        {Int, "-7", 0, "randomGiftTimer -7 is out of 0..5"},
        {Int, "86400", 5, "randomGiftTimer 86400 is out of 0..5"},
        {Text, "3", 0, "\"randomGiftTimer\" holds no int"},
        {Float, "2.5", 0, "\"randomGiftTimer\" holds no int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        switch (c.kind) {
        case Int:
            store.setInt("randomGiftTimer", std::stoi(c.value));
            break;
        case Float:
            store.setFloat("randomGiftTimer", std::stof(c.value));
            break;
        case Text:
            store.setText("randomGiftTimer", c.value);
            break;
        }
        log.clear();
        restart();
        EXPECT_EQ(random->timer, c.timer);
        EXPECT_EQ(giftShown(), c.timer == 0);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        step(static_cast<int>(c.timer * 50 + 60), 0.02f);
        EXPECT_TRUE(giftShown());
    }
}

} // namespace
