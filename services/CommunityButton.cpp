/*
 * Each button opens a link taken from the settings, then logs one event once per installation and
 * others on every press. Without a browser service the link is skipped, but the events are still
 * logged.
 */
#include "services/CommunityButton.h"

#include "engine/scene/runtime.h"
#include "engine/services/browser.h"
#include "services/AnalyticsFunc.h"

namespace {
void openSetting(const char* key) {
    if (engine::Browser* browser = engine::runtime().services.browser) {
        browser->open(engine::runtime().setting(key));
    }
}

void logEvents(const char* once, std::initializer_list<const char*> every) {
    AnalyticsFunc* analytics = AnalyticsFunc::instance.get();
    if (!analytics) {
        return;
    }
    analytics->LogEvent(once);
    for (const char* name : every) {
        analytics->LogEventReusable(name);
    }
}
} // namespace

void CommunityButton::discordButton() {
    openSetting("community_link");
    logEvents("first_discord", {"discord", "all_discord"});
}

// Has its own pair of events but shares "all_discord" with discordButton, so that event covers
// both buttons.
void CommunityButton::discordButton2() {
    openSetting("community_link");
    logEvents("first_discord_2", {"discord_2", "all_discord"});
}

void CommunityButton::googleButton() {
    openSetting("store_page_link");
    logEvents("first_google", {"google"});
}
