#include "app/GameSession.h"
#include "engine/scene/runtime.h"
#include "engine/services/advertising.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

// The shipped game picks its provider from --dev and the settings.
TEST(AdvertisingSessionTest, OfflineByDefaultAndDevelopmentWithDev) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("formicary-ads-" + std::to_string(std::random_device{}()));
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "default");
        Options o;
        o.headless = true;
        o.saveDir = (dir / "save").string();
        o.culture = "en-US";
        o.dev = dev;
        std::ostringstream err;
        int code = 0;
        std::unique_ptr<GameSession> session = GameSession::open(o, err, code);
        ASSERT_TRUE(session) << err.str();
        engine::AdvertisingProvider* ads = session->runtime().services.advertising;
        ASSERT_NE(ads, nullptr);
        if (dev) {
            EXPECT_NE(dynamic_cast<engine::DevelopmentAdvertising*>(ads), nullptr);
        } else {
            auto* offline = dynamic_cast<engine::OfflineAdvertising*>(ads);
            ASSERT_NE(offline, nullptr);
            EXPECT_FLOAT_EQ(offline->settings().videoSeconds, 15.f);
            EXPECT_FLOAT_EQ(offline->settings().loadDelay, 2.f);
            EXPECT_FLOAT_EQ(offline->settings().interstitialSeconds, 5.f);
            EXPECT_FLOAT_EQ(offline->settings().fillRate, 1.f);
        }
        // The frame loop delivers what the provider queued. The scene's own
        // interstitial script asks for one too: the development service
        // answers each request, the offline one loads one for both.
        int heard = 0;
        ads->listen([&heard](const engine::AdEvent& e) {
            heard += e.kind == engine::AdEventKind::InterstitialReady;
        });
        ASSERT_TRUE(ads->start(session->runtime().setting("ads_app_key")));
        ads->loadInterstitial();
        session->boot();
        for (int i = 0; i < 30; ++i) {
            session->frame(0.1f);
        }
        EXPECT_TRUE(ads->isInterstitialReady());
        EXPECT_EQ(heard, dev ? 2 : 1);
        session.reset();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
