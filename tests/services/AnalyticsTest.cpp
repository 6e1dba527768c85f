/*
 * Exercises the event logging of AnalyticsFunc, directly and through the link buttons of
 * CommunityButton, against the fixture's recording analytics, store and browser. A button press
 * sends a short list of events and then opens a link taken from the settings. Some of these events
 * are sent once per installation: their name is marked in the store under an "event_" key, and a
 * marked name is not sent again. The fixture puts both components on one object, since the buttons
 * rely on the logger being present.
 */
#include "engine/scene/game_object.h"
#include "services/AnalyticsFunc.h"
#include "services/CommunityButton.h"
#include "support/GameFixture.h"

namespace {

class CommunityTest : public GameFixture {
protected:
    void SetUp() override {
        rt.settings["community_link"] = "https://chat.invalid/invite";
        rt.settings["store_page_link"] = "https://store.invalid/formicary";
        engine::GameObject* o = scene.createObject("Services");
        o->addComponent<AnalyticsFunc>();
        buttons = o->addComponent<CommunityButton>();
    }
    CommunityButton* buttons = nullptr;
};

TEST_F(CommunityTest, OnceEventsAreSentOncePerInstallationAndIndependently) {
    for (int i = 0; i < 3; ++i) {
        buttons->discordButton();
    }
    EXPECT_EQ(analytics.count("first_discord"), 1);
    EXPECT_EQ(analytics.count("discord"), 3);
    EXPECT_EQ(analytics.count("all_discord"), 3);
    // The mark in the store is what stops the second and third press from sending this event
    // again.
    EXPECT_EQ(store.getInt("event_first_discord"), 1);

    // The second button has its own mark, so its first press still counts as a first one, while
    // "all_discord" is shared and rises from 3 to 4.
    buttons->discordButton2();
    EXPECT_EQ(analytics.count("first_discord_2"), 1);
    EXPECT_EQ(analytics.count("discord_2"), 1);
    EXPECT_EQ(analytics.count("all_discord"), 4);

    buttons->googleButton();
    buttons->googleButton();
    EXPECT_EQ(analytics.count("first_google"), 1);
    EXPECT_EQ(analytics.count("google"), 2);
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{
                  "https://chat.invalid/invite", "https://chat.invalid/invite",
                  "https://chat.invalid/invite", "https://chat.invalid/invite",
                  "https://store.invalid/formicary", "https://store.invalid/formicary"}));
    // Events in the order of the button's list.
    EXPECT_EQ((std::vector<std::string>(analytics.events.begin(), analytics.events.begin() + 3)),
              (std::vector<std::string>{"first_discord", "discord", "all_discord"}));
}

TEST_F(CommunityTest, OnceEventIsMarkedEvenWithoutAProvider) {
    // The first call has nowhere to send to but still writes the mark. The second call finds the
    // mark and sends nothing, so the count stays 0 although a provider is back.
    rt.services.analytics = nullptr;
    AnalyticsFunc::instance->LogEvent("tutorial_4");
    rt.services.analytics = &analytics;
    AnalyticsFunc::instance->LogEvent("tutorial_4");
    EXPECT_EQ(analytics.count("tutorial_4"), 0);
    EXPECT_EQ(store.getInt("event_tutorial_4"), 1);
}

} // namespace
