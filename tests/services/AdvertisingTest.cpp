/*
 * Checks the advertising providers through the notifications their listeners hear and the state
 * they report. Calls on a provider queue events, and a frame step delivers them, so the tests act,
 * step and then compare what the fixture recorded. The fake provider is driven by hand to pin down
 * order, rewards and listener lifetime, while the development one rewards each show at once. The
 * offline provider runs on simulated time, which covers load delays, fill, early closing, pausing
 * and the stopping of the game's clock. The key format and the reading of the settings are checked
 * apart from these.
 */
#include "engine/services/advertising.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "support/GameFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

using engine::AdEvent;
using engine::AdEventKind;

namespace {

// What a listener heard, in order.
struct Heard {
    std::vector<AdEvent> events;
    int count(AdEventKind kind) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const AdEvent& e) { return e.kind == kind; }));
    }
    // Drops the payloads, so a test can compare the whole order of events with one list and would
    // also notice an extra one.
    std::vector<AdEventKind> kinds() const {
        std::vector<AdEventKind> k;
        for (const AdEvent& e : events) {
            k.push_back(e.kind);
        }
        return k;
    }
};

// A script that notes, in its step, how many notifications had arrived.
class AdWatcher : public engine::Script<AdWatcher> {
public:
    // Adds one entry per frame. Listeners raise the counter from outside, so an entry shows
    // whether a notification came before or after this step of the frame.
    void update() override { heardAtUpdate.push_back(heard); }
    int heard = 0;
    std::vector<int> heardAtUpdate;
};

// The base for tests that decide themselves when a video is available, ends or closes. Its
// listener has no owner and is registered first, so heard holds the full record.
class FakeAdsTest : public GameFixture {
protected:
    FakeAdsTest() {
        rt.services.advertising = &ads;
        ads.listen([this](const AdEvent& e) { heard.events.push_back(e); });
        EXPECT_TRUE(ads.start("1f3a5c7e9"));
    }
    engine::FakeAdvertising ads;
    Heard heard;
};

TEST_F(FakeAdsTest, RewardOnlyAfterTheEndAndOncePerShownVideo) {
    ads.setRewardedAvailable(true);
    ads.showRewardedVideo("rewardX2");
    step();
    // Showing uses the video up: availability turns true, then false again between the opening and
    // the start. Nothing is rewarded yet, as the video has only begun.
    EXPECT_EQ(
        heard.kinds(),
        (std::vector{AdEventKind::RewardedAvailabilityChanged, AdEventKind::RewardedOpened,
                     AdEventKind::RewardedAvailabilityChanged, AdEventKind::RewardedStarted}));
    EXPECT_TRUE(heard.events[0].available);
    EXPECT_FALSE(heard.events[2].available);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 0);

    ads.finishVideo();
    ads.finishVideo(); // a video ends once
    ads.close();
    step();
    ASSERT_EQ(heard.count(AdEventKind::Rewarded), 1);
    // The reward is the last event but one, directly before the closing, and carries the placement
    // given to the show.
    EXPECT_EQ(heard.events[heard.events.size() - 2].placement, "rewardX2");
    EXPECT_EQ(heard.events.back().kind, AdEventKind::RewardedClosed);

    // Finishing after the close earns nothing more.
    ads.finishVideo();
    step();
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 1);
}

TEST_F(FakeAdsTest, EarlyCloseAndFailedShowsEarnNothing) {
    ads.setRewardedAvailable(true);
    ads.showRewardedVideo("CureReward");
    ads.close();
    // The close came first, so this call must not turn into a reward in the step below.
    ads.finishVideo(); // too late: nothing is showing
    step();
    EXPECT_EQ(heard.count(AdEventKind::RewardedClosed), 1);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 0);

    heard.events.clear();
    // The video shown above used up the only one, so this show fails for want of a video. The
    // later one fails by order of failNextShow although a video is there.
    ads.showRewardedVideo("CureReward"); // none available
    ads.setRewardedAvailable(true);
    ads.failNextShow(520, "broken");
    ads.showRewardedVideo("CureReward");
    step();
    EXPECT_EQ(heard.kinds(), (std::vector{AdEventKind::RewardedShowFailed,
                                          AdEventKind::RewardedAvailabilityChanged,
                                          AdEventKind::RewardedShowFailed}));
    // Index 2 is the ordered failure. Index 0 is the show without a video, with the availability
    // change between them.
    EXPECT_EQ(heard.events[2].errorCode, 520);
    EXPECT_EQ(heard.events[2].errorDescription, "broken");
    EXPECT_TRUE(ads.isRewardedVideoAvailable()); // nothing was shown
}

TEST_F(FakeAdsTest, NotificationsArriveAtTheStartOfTheNextFrameNeverInsideACall) {
    engine::GameObject* o = scene.createObject("Watcher");
    auto* watcher = o->addComponent<AdWatcher>();
    // A listener that calls the provider back from a notification.
    ads.listen(watcher, [&](const AdEvent& e) {
        ++watcher->heard;
        // The show makes availability change again, this time to false. Testing e.available keeps
        // the listener from answering that one with another show.
        if (e.kind == AdEventKind::RewardedAvailabilityChanged && e.available) {
            // The show queues its own events. An unchanged size right after the call proves that
            // none of them was delivered from within it.
            const std::size_t before = heard.events.size();
            ads.showRewardedVideo("NO");
            EXPECT_EQ(heard.events.size(), before) << "delivered inside the call";
        }
    });
    step(); // the watcher starts
    ads.setRewardedAvailable(true);
    EXPECT_TRUE(heard.events.empty());
    step();
    // The availability was heard before the script's step of that frame,
    // the show's notifications only in the next frame.
    EXPECT_EQ(watcher->heardAtUpdate, (std::vector{0, 1}));
    EXPECT_EQ(heard.kinds(), (std::vector{AdEventKind::RewardedAvailabilityChanged}));
    step();
    // The one event heard before plus the three of the show, which are opened, availability gone
    // and started, make 4.
    EXPECT_EQ(watcher->heardAtUpdate.back(), 4);
    EXPECT_EQ(heard.count(AdEventKind::RewardedStarted), 1);
}

TEST_F(FakeAdsTest, ListenersOfDestroyedOrRemovedOwnersAreNotCalled) {
    struct Case {
        const char* name;
        bool flushBeforeDelivery; // destroyed in an earlier frame, or only marked
    };
    for (const Case c : {Case{"destroyed", true}, Case{"marked for destruction", false}}) {
        SCOPED_TRACE(c.name);
        engine::GameObject* o = scene.createObject("Listener");
        auto* w = o->addComponent<AdWatcher>();
        int calls = 0;
        ads.listen(w, [&calls](const AdEvent&) { ++calls; });
        scene.destroy(o);
        // With the step the object is gone before the event is even queued. Without it the object
        // is only marked when delivery starts, and its listener must be skipped all the same.
        if (c.flushBeforeDelivery) {
            step();
        }
        ads.bannerLoads(true);
        step();
        // A second frame makes sure the call was not merely late.
        step();
        EXPECT_EQ(calls, 0);
    }

    int calls = 0;
    const engine::AdListenerId id = ads.listen([&calls](const AdEvent&) { ++calls; });
    // Removing itself and another listener from inside a notification.
    int second = 0;
    // Declared before the lambda that captures it by reference, and filled in only after that
    // lambda has been registered. The lambda reads the value when a notification arrives.
    engine::AdListenerId secondId = 0;
    ads.listen([&](const AdEvent&) {
        ads.unlisten(id);
        ads.unlisten(secondId);
    });
    secondId = ads.listen([&second](const AdEvent&) { ++second; });
    // Listeners are called in the order they were added. On the first event the counting one runs,
    // then the remover takes out both it and the last one, which is never reached. The second
    // event finds neither, so the counts stay at 1 and 0.
    ads.bannerLoads(true);
    ads.bannerLoads(true);
    step();
    EXPECT_EQ(calls, 1); // heard the first, before it was removed
    EXPECT_EQ(second, 0);
}

TEST(AdvertisingKeyTest, OnlyNineLowerCaseHexCharactersStartTheService) {
    struct Case {
        const char* key;
        bool valid;
    };
    // The refused keys each break one rule: empty, 8 or 10 characters, upper case, a letter past
    // f, or a space, dash or x among nine characters. The trailing newline makes a tenth character
    // and is not trimmed.
    const Case cases[] = {
        {"1f3a5c7e9", true},  {"000000000", true},   {"abcdef012", true},  {"", false},
        {"1f3a5c7e", false},  {"1f3a5c7e90", false}, {"1F3A5C7E9", false}, {"1f3a5c7eg", false},
        {" 1f3a5c7e", false}, {"1f3a-c7e9", false},  {"0x1f3a5c7", false}, {"1f3a5c7e\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key '") + c.key + "'");
        // A new sink for each key, so an error logged for an earlier one cannot count for this
        // one.
        engine::MemoryLogSink log;
        engine::ScopedLogSink guard(log);
        engine::FakeAdvertising ads;
        EXPECT_EQ(ads.start(c.key), c.valid);
        EXPECT_EQ(ads.started(), c.valid);
        // A refused key leaves the list of calls empty: the check comes before anything is passed
        // on to the service.
        EXPECT_EQ(ads.calls,
                  c.valid ? std::vector<std::string>{"start"} : std::vector<std::string>{});
        const bool errorLogged = std::any_of(log.lines.begin(), log.lines.end(), [](const auto& l) {
            return l.level == engine::LogLevel::Error &&
                   l.text.find("application key") != std::string::npos;
        });
        EXPECT_EQ(errorLogged, !c.valid);
    }
}

TEST(AdvertisingKeyTest, TheShippedKeyIsWellFormed) {
    std::ifstream in(std::string(FORMICARY_DATA_DIR) + "/settings.json");
    ASSERT_TRUE(in);
    const nlohmann::json j = nlohmann::json::parse(in);
    // Must come before the lookup below: j is const, and operator[] on a const json object
    // requires the key to exist.
    ASSERT_TRUE(j.contains("ads_app_key"));
    EXPECT_TRUE(engine::AdvertisingProvider::isValidAppKey(j["ads_app_key"].get<std::string>()));
}

TEST_F(FakeAdsTest, DevelopmentProviderRewardsEveryShownVideoAtOnce) {
    engine::DevelopmentAdvertising dev;
    // Takes the place of the fixture's fake, so that the step below delivers this provider's
    // events.
    rt.services.advertising = &dev;
    Heard devHeard;
    dev.listen([&](const AdEvent& e) { devHeard.events.push_back(e); });
    ASSERT_TRUE(dev.start("1f3a5c7e9"));
    rt.time.timeScale = 1.f;
    EXPECT_TRUE(dev.isRewardedVideoAvailable());
    // Two shows in a row without a close between them. Each must bring its own reward and closing,
    // in the order of the calls.
    dev.showRewardedVideo("rewardGift");
    dev.showRewardedVideo("dailyReward");
    step();
    EXPECT_EQ(devHeard.count(AdEventKind::Rewarded), 2);
    EXPECT_EQ(devHeard.count(AdEventKind::RewardedClosed), 2);
    std::vector<std::string> placements;
    for (const AdEvent& e : devHeard.events) {
        if (e.kind == AdEventKind::Rewarded) {
            placements.push_back(e.placement);
        }
    }
    EXPECT_EQ(placements, (std::vector<std::string>{"rewardGift", "dailyReward"}));
    // This provider completes a video at once and leaves the game's clock as it was.
    EXPECT_EQ(rt.time.timeScale, 1.f);
}

// The simulated service on fixed frames of 0.1 s.
class OfflineAdsTest : public GameFixture {
protected:
    // Can be called several times in one test. Each call replaces the provider and registers the
    // listener anew, but heard keeps its old events, so a test that loops has to clear them
    // itself.
    void make(engine::OfflineAdSettings s) {
        ads = std::make_unique<engine::OfflineAdvertising>(rt.time, rt.random, s);
        rt.services.advertising = ads.get();
        ads->listen([this](const AdEvent& e) { heard.events.push_back(e); });
    }
    static engine::OfflineAdSettings manual() {
        engine::OfflineAdSettings s;
        s.autoCloseSeconds = 0.f; // the test closes
        return s;
    }
    // Rounds to whole frames: 2.1 s becomes 21.5, cut to 21 steps. Since 0.1 is not exact in
    // binary, the tests keep a frame or more away from each limit, such as 1.9 and 2.1 around a
    // delay of 2 s.
    void seconds(float s) { step(static_cast<int>(s * 10.f + 0.5f), 0.1f); }
    void startAndWaitForVideo() {
        ASSERT_TRUE(ads->start("1f3a5c7e9"));
        ads->loadRewardedVideo();
        // Just past the load delay, so the video is there but hardly any other time has gone by.
        seconds(2.1f);
        ASSERT_TRUE(ads->isRewardedVideoAvailable());
    }
    std::unique_ptr<engine::OfflineAdvertising> ads;
    Heard heard;
};

TEST_F(OfflineAdsTest, AVideoIsAvailableAfterTheLoadDelayAndRewardsOnlyAtItsEnd) {
    make(manual());
    ads->loadRewardedVideo(); // before the start: kept until then
    ASSERT_TRUE(ads->start("1f3a5c7e9"));
    seconds(1.9f);
    EXPECT_FALSE(ads->isRewardedVideoAvailable());
    seconds(0.2f);
    EXPECT_TRUE(ads->isRewardedVideoAvailable());
    EXPECT_EQ(heard.kinds(), (std::vector{AdEventKind::RewardedAvailabilityChanged}));

    // A value other than 1 shows that closing restores the earlier scale and does not simply set
    // 1.
    rt.time.timeScale = 0.5f;
    ads->showRewardedVideo("fastCraft");
    // Just short of the 15 s end, so 0.2 s are left. The game's clock is stopped, and the service
    // counts on regardless.
    seconds(14.8f);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 0);
    engine::OfflineAdvertising::View v = ads->view();
    EXPECT_EQ(v.showing, engine::OfflineAdvertising::Showing::RewardedVideo);
    EXPECT_EQ(v.placement, "fastCraft");
    EXPECT_NEAR(v.secondsLeft, 0.2f, 0.01f);
    EXPECT_TRUE(v.canClose);
    // The game stands still meanwhile.
    EXPECT_EQ(rt.time.timeScale, 0.f);
    EXPECT_EQ(rt.time.deltaTime, 0.f);

    // Brings the total to 15.1 s, past the end. The ten seconds that follow would reveal a reward
    // given again for a video left open.
    seconds(0.3f);
    seconds(10.f); // left open after its end
    ASSERT_EQ(heard.count(AdEventKind::Rewarded), 1);
    EXPECT_EQ(heard.count(AdEventKind::RewardedEnded), 1);
    EXPECT_TRUE(ads->view().videoEnded);
    EXPECT_TRUE(ads->close());
    step();
    EXPECT_EQ(heard.events.back().kind, AdEventKind::RewardedClosed);
    // The scale from before the show is back. With nothing showing any more, a further close()
    // below reports false.
    EXPECT_EQ(rt.time.timeScale, 0.5f);
    EXPECT_EQ(ads->view().showing, engine::OfflineAdvertising::Showing::None);
    EXPECT_FALSE(ads->close());
}

TEST_F(OfflineAdsTest, AVideoClosedEarlyEarnsNothingAndTheNextOneLoadsByItself) {
    make(manual());
    startAndWaitForVideo();
    ads->showRewardedVideo("rewardSlot");
    // One second short of the end, so closing here must forfeit the reward.
    seconds(14.f);
    EXPECT_TRUE(ads->close());
    // Long enough for a wrongly delayed reward to turn up, and for the next video to load although
    // the test never asks for it.
    seconds(30.f);
    EXPECT_EQ(heard.count(AdEventKind::RewardedClosed), 1);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 0);
    EXPECT_EQ(heard.count(AdEventKind::RewardedEnded), 0);
    EXPECT_EQ(rt.time.timeScale, 1.f);
    EXPECT_TRUE(ads->isRewardedVideoAvailable());
}

TEST_F(OfflineAdsTest, EachShownVideoRewardsOnceWithItsOwnPlacement) {
    engine::OfflineAdSettings s;
    s.autoCloseSeconds = 1.f;
    make(s);
    startAndWaitForVideo();
    ads->showRewardedVideo("rewardGift");
    // The video ends at 15 s and closes by itself at about 16 s, so it is still open here. The
    // next second takes it past that point.
    seconds(15.5f);
    seconds(1.f); // closed by itself a second after its end
    EXPECT_EQ(heard.count(AdEventKind::RewardedClosed), 1);
    EXPECT_EQ(rt.time.timeScale, 1.f);
    // Waits out the load delay again. The video now available was requested by the service itself
    // after the first one.
    seconds(2.1f);
    ASSERT_TRUE(ads->isRewardedVideoAvailable());
    ads->showRewardedVideo("dailyReward");
    // Covers the 15 s of the second video and the second until it closes by itself.
    seconds(20.f);
    std::vector<std::string> rewarded;
    for (const AdEvent& e : heard.events) {
        if (e.kind == AdEventKind::Rewarded) {
            rewarded.push_back(e.placement);
        }
    }
    EXPECT_EQ(rewarded, (std::vector<std::string>{"rewardGift", "dailyReward"}));
}

TEST_F(OfflineAdsTest, WithoutFillNothingBecomesAvailable) {
    struct Case {
        const char* name;
        bool noFill;
        float fillRate;
    };
    for (const Case c : {Case{"no fill", true, 1.f}, Case{"fill rate 0", false, 0.f}}) {
        SCOPED_TRACE(c.name);
        // Both cases share the fixture's record, and the first one leaves its failures in it.
        heard.events.clear();
        engine::OfflineAdSettings s = manual();
        s.noFill = c.noFill;
        s.fillRate = c.fillRate;
        make(s);
        ASSERT_TRUE(ads->start("1f3a5c7e9"));
        ads->loadRewardedVideo();
        ads->loadInterstitial();
        ads->loadBanner();
        seconds(60.f);
        EXPECT_FALSE(ads->isRewardedVideoAvailable());
        EXPECT_FALSE(ads->isInterstitialReady());
        EXPECT_FALSE(ads->view().bannerShown);
        EXPECT_EQ(heard.count(AdEventKind::RewardedAvailabilityChanged), 0);
        // One failure for one request, even after a minute: an interstitial or banner without fill
        // is not tried again by itself. The rewarded video stays silent, as its availability never
        // changed.
        EXPECT_EQ(heard.count(AdEventKind::InterstitialLoadFailed), 1);
        EXPECT_EQ(heard.count(AdEventKind::BannerLoadFailed), 1);
        ads->showRewardedVideo("rewardX2");
        step();
        EXPECT_EQ(heard.events.back().kind, AdEventKind::RewardedShowFailed);
        // A show that fails must not stop the game's clock, since no closing would start it again.
        EXPECT_EQ(rt.time.timeScale, 1.f);
    }
}

TEST_F(OfflineAdsTest, PartialFillFollowsTheSeededRandom) {
    // Returns how many waits of 2 s it took until a video came. It asks only once, so after a miss
    // the service has to try again on its own.
    auto loadsUntilFilled = [this](std::uint64_t seed) {
        // Seeded before each run, so that both draw the same random numbers and must need the same
        // number of tries.
        rt.random.seed(seed);
        engine::OfflineAdSettings s = manual();
        s.fillRate = 0.3f;
        make(s);
        EXPECT_TRUE(ads->start("1f3a5c7e9"));
        ads->loadRewardedVideo();
        int tries = 0;
        // The cap ends the loop if a video never comes. The check on first below then fails
        // instead of the test hanging.
        while (!ads->isRewardedVideoAvailable() && tries < 100) {
            seconds(2.f);
            ++tries;
        }
        return tries;
    };
    const int first = loadsUntilFilled(7);
    EXPECT_LT(first, 100);
    EXPECT_EQ(loadsUntilFilled(7), first);
}

TEST_F(OfflineAdsTest, AFailedShowIsReportedAndKeepsTheGameRunning) {
    engine::OfflineAdSettings s = manual();
    // Loading still works with this setting, so both ads become ready and only the shows fail.
    s.failShow = true;
    make(s);
    startAndWaitForVideo();
    ads->loadInterstitial();
    seconds(2.1f);
    // Drops the events of the loading, so the list below holds nothing but the two failures.
    heard.events.clear();
    ads->showRewardedVideo("rewardX2");
    ads->showInterstitial();
    seconds(20.f);
    EXPECT_EQ(heard.kinds(),
              (std::vector{AdEventKind::RewardedShowFailed, AdEventKind::InterstitialShowFailed}));
    EXPECT_NE(heard.events[0].errorCode, 0);
    EXPECT_EQ(rt.time.timeScale, 1.f);
    EXPECT_EQ(ads->view().showing, engine::OfflineAdvertising::Showing::None);
    // The failed show did not use the video up.
    EXPECT_TRUE(ads->isRewardedVideoAvailable());
}

TEST_F(OfflineAdsTest, AnInterstitialClosesOnlyAfterItsMinimumTime) {
    make(manual());
    ASSERT_TRUE(ads->start("1f3a5c7e9"));
    // Fails, and is the first event in the list at the end of the test. It does not stop the load
    // that follows.
    ads->showInterstitial(); // nothing loaded yet
    ads->loadInterstitial();
    seconds(2.1f);
    ASSERT_TRUE(ads->isInterstitialReady());
    ads->showInterstitial();
    // Still short of the 5 s minimum. The refused close() changes nothing: the game stays stopped,
    // and no closing appears among the events.
    seconds(4.9f);
    EXPECT_FALSE(ads->view().canClose);
    EXPECT_FALSE(ads->close());
    EXPECT_EQ(rt.time.timeScale, 0.f);
    seconds(0.2f);
    EXPECT_TRUE(ads->view().canClose);
    EXPECT_TRUE(ads->close());
    step();
    EXPECT_EQ(heard.kinds(),
              (std::vector{AdEventKind::InterstitialShowFailed, AdEventKind::InterstitialReady,
                           AdEventKind::InterstitialOpened, AdEventKind::InterstitialShowSucceeded,
                           AdEventKind::InterstitialClosed}));
    EXPECT_EQ(rt.time.timeScale, 1.f);
    // Unlike a rewarded video, an interstitial is not followed by another load unless one is
    // requested.
    EXPECT_FALSE(ads->isInterstitialReady()); // the game asks for the next one
}

TEST_F(OfflineAdsTest, APausedApplicationStopsTheServiceClock) {
    make(manual());
    startAndWaitForVideo();
    ads->showRewardedVideo("NO");
    seconds(10.f);
    ads->setPaused(true);
    // These 30 s would be more than enough to finish the video, but they do not count while the
    // service is paused.
    seconds(30.f);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 0);
    ads->setPaused(false);
    // 10 s before the pause and 5.1 s after it make 15.1 s, just past the end of the video.
    seconds(5.1f);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 1);
}

TEST_F(OfflineAdsTest, DemandOnlyInstancesLoadAndShowOnTheirOwn) {
    make(manual());
    ASSERT_TRUE(ads->start("1f3a5c7e9"));
    ads->loadDemandOnlyRewardedVideo("0");
    seconds(2.1f);
    // An instance loaded on demand does not make the ordinary rewarded video available, and its
    // events report a load instead of an availability change.
    EXPECT_FALSE(ads->isRewardedVideoAvailable()); // the main family is apart
    ads->showDemandOnlyRewardedVideo("0");
    seconds(15.1f);
    EXPECT_TRUE(ads->close());
    step();
    ASSERT_FALSE(heard.events.empty());
    EXPECT_EQ(heard.events.front().kind, AdEventKind::RewardedLoaded);
    EXPECT_EQ(heard.count(AdEventKind::Rewarded), 1);
    EXPECT_EQ(heard.count(AdEventKind::RewardedAvailabilityChanged), 0);
    // Each event must name the instance, or a listener could not tell it from one of the main
    // family.
    for (const AdEvent& e : heard.events) {
        EXPECT_EQ(e.instance, "0") << engine::adEventName(e.kind);
    }
}

TEST(OfflineAdSettingsTest, ReadFromTheRuntimeSettings) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink guard(log);
    engine::Runtime rt;
    // Settings are texts and have to be parsed. The negative length is there to be refused, and
    // "false" must read as false although the entry is present.
    rt.settings = {{"ads_fill_rate", "0.25"},   {"ads_load_delay", "1.5"},
                   {"ads_video_seconds", "30"}, {"ads_interstitial_seconds", "-1"},
                   {"ads_no_fill", "true"},     {"ads_fail_show", "false"}};
    const engine::OfflineAdSettings s = engine::OfflineAdSettings::fromRuntime(rt);
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(s.loadDelay, 1.5f);
    EXPECT_FLOAT_EQ(s.videoSeconds, 30.f);
    // A refused value leaves the default in place and is logged with its key. Comparing with a
    // default-made object keeps the test right if the default changes.
    EXPECT_FLOAT_EQ(s.interstitialSeconds, engine::OfflineAdSettings{}.interstitialSeconds);
    EXPECT_TRUE(log.contains("ads_interstitial_seconds"));
    EXPECT_TRUE(s.noFill);
    EXPECT_FALSE(s.failShow);
}

} // namespace
