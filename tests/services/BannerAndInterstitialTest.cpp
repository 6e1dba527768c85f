// Start-up of the service, the banner once the tutorial allows it, and the
// interstitial countdown, on the fake service with fixed frame times.
#include "engine/scene/game_object.h"
#include "engine/services/advertising.h"
#include "engine/ui/text.h"
#include "services/MyAppStart.h"
#include "services/ShowInterstitialScript.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Exact in binary, and under the frame loop's longest frame.
constexpr float kFrame = 0.25f;

class AdScriptsFixture : public GameFixture {
protected:
    // The service is in place before SetUp adds a script. The destructor body clears the pointer
    // before ads itself is destroyed and before the base fixture is torn down, so nothing that
    // runs there can reach a dead service.
    AdScriptsFixture() { rt.services.advertising = &ads; }
    ~AdScriptsFixture() override { rt.services.advertising = nullptr; }

    int calls(const std::string& name) const {
        return static_cast<int>(std::count(ads.calls.begin(), ads.calls.end(), name));
    }

    engine::FakeAdvertising ads;
};

class MyAppStartTest : public AdScriptsFixture {
protected:
    void SetUp() override {
        rt.settings["ads_app_key"] = "1f3a5c7e9";
        app = scene.createObject("ADS")->addComponent<MyAppStart>();
    }
    MyAppStart* app = nullptr;
};

// The order in ads.calls matters here: the integration check comes before the start, and the
// vector comparison also fails on an extra call.
TEST_F(MyAppStartTest, StartsTheServiceWithTheKeyAndPassesPausesOn) {
    step();
    EXPECT_TRUE(ads.clientSideCallbacks());
    EXPECT_TRUE(ads.started());
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"validateIntegration", "start"}));
    EXPECT_TRUE(log.contains("fake-advertiser"));
    EXPECT_TRUE(log.contains("fake-1"));

    ads.bannerLoads(false);
    step();
    EXPECT_TRUE(log.contains("banner load failed: error 606 no fill"));

    // No frame is stepped between the two changes and the check, so pause and resume must reach
    // the service inside setPaused.
    rt.setPaused(true);
    rt.setPaused(false);
    EXPECT_EQ(ads.calls,
              (std::vector<std::string>{"validateIntegration", "start", "pause", "resume"}));
}

// Forty frames of 0.25 s add up to exactly 10 s, and the limit must be passed, not just reached,
// so the request comes on frame 41. The 400 frames after it are another 100 s without a second
// request.
TEST_F(MyAppStartTest, TheBannerIsRequestedOnceAfterTenSecondsFromStepThree) {
    store.setInt("TutorialID", 3);
    step(40, kFrame); // 10 s exactly: not yet
    EXPECT_EQ(calls("loadBanner"), 0);
    step(1, kFrame);
    EXPECT_EQ(calls("loadBanner"), 1);
    EXPECT_TRUE(app->have_baner);
    step(400, kFrame);
    EXPECT_EQ(calls("loadBanner"), 1);
}

// The waiting time also runs during step two. After 60 s the ten seconds are long over, so a
// single 0.25 s frame at step three is enough for the request.
TEST_F(MyAppStartTest, StepTwoHoldsTheBannerBackUntilStepThree) {
    store.setInt("TutorialID", 2);
    step(240, kFrame); // 60 s
    EXPECT_EQ(calls("loadBanner"), 0);
    EXPECT_FALSE(app->have_baner);
    store.setInt("TutorialID", 3);
    step(1, kFrame);
    EXPECT_EQ(calls("loadBanner"), 1);
}

// Sixty frames are 15 s, past the ten-second limit, so the missing request comes from the "dev"
// setting and not from the time.
TEST_F(MyAppStartTest, TheDevelopmentRunMarksTheBannerWithoutRequestingIt) {
    rt.settings["dev"] = "true";
    store.setInt("TutorialID", 5);
    step(60, kFrame);
    EXPECT_TRUE(app->have_baner);
    EXPECT_EQ(calls("loadBanner"), 0);
}

class ShowInterstitialScriptTest : public AdScriptsFixture {
protected:
    // The tutorial step is stored before the script exists. The label sits two levels below the
    // panel because the script is handed only the label, while the tests expect the panel above it
    // to switch on and off.
    void SetUp() override {
        store.setInt("TutorialID", 3);
        panel = scene.createObject("CountdownPanel");
        engine::GameObject* frame = scene.createObject("Frame", panel);
        label = scene.createObject("TimerText", frame)->addComponent<engine::Text>();
        inter = scene.createObject("ADS")->addComponent<ShowInterstitialScript>();
        inter->timerText = label;
        // Replaces the starting count with a short one; after an ad is shown the script goes back
        // to its own 120.
        inter->sec = 5;
    }
    // One counted second at a quarter second a frame.
    void countSeconds(int n) { step(4 * n, kFrame); }

    engine::GameObject* panel = nullptr;
    engine::Text* label = nullptr;
    ShowInterstitialScript* inter = nullptr;
};

TEST_F(ShowInterstitialScriptTest, CountsDownWithThePanelAndShowsAtZero) {
    ads.setInterstitialReady();
    // A frame of zero length runs the start-up without adding time to the countdown, so the next
    // four frames make exactly one second.
    step(1, 0.f);
    EXPECT_EQ(calls("loadInterstitial"), 1) << "start-up asks for one";
    EXPECT_EQ(ShowInterstitialScript::instance.get(), inter);
    EXPECT_FALSE(panel->activeSelf());

    // The panel stays hidden from 5 to 4 and appears for the last three seconds, so the loop below
    // sees it at 3, 2 and 1.
    countSeconds(1);
    EXPECT_EQ(inter->sec, 4);
    EXPECT_FALSE(panel->activeSelf());

    for (int left : {3, 2, 1}) {
        countSeconds(1);
        EXPECT_EQ(inter->sec, left);
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(label->text, "Display ADS in " + std::to_string(left) + "...");
        EXPECT_EQ(calls("showInterstitial"), 0);
    }
    // The count reaches 0, the ad is shown and the count is reset to 120 within the same frame.
    // The label and the panel still show the zero, and the panel goes away on the following frame.
    countSeconds(1);
    EXPECT_EQ(label->text, "Display ADS in 0...");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(calls("showInterstitial"), 1);
    EXPECT_TRUE(ads.showingInterstitial());
    EXPECT_EQ(inter->sec, 120) << "the next cycle starts at once";
    step(1, 0.f);
    EXPECT_FALSE(panel->activeSelf());

    // Not ready while it is up; closing it asks for the next one.
    countSeconds(3);
    EXPECT_EQ(inter->sec, 120);
    // The close is noticed on the next frame, which makes the second load request. Counting
    // resumes once that ad is ready, so two seconds take 120 to 118.
    ads.close();
    step(1, 0.f);
    EXPECT_EQ(calls("loadInterstitial"), 2);
    ads.setInterstitialReady();
    countSeconds(2);
    EXPECT_EQ(inter->sec, 118);
}

// The first case has all three conditions and the others drop one each. In the table, secAfter 0
// means that the countdown ran out and an ad was shown, which leaves 120 in sec.
TEST_F(ShowInterstitialScriptTest, NothingCountsWithoutAReadyAdStepThreeAndGameTime) {
    const struct {
        const char* what;
        bool ready;
        int step;
        float timeScale;
        int secAfter;
    } cases[] = {
        {"counting", true, 3, 1.f, 0},
        {"none ready", false, 3, 1.f, 5},
        {"tutorial at step 2", true, 2, 1.f, 5},
        {"time scale 0", true, 3, 0.f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inter->sec = 5;
        // Clears the part of a second left over from the previous case, so five counted seconds
        // are five whole steps of the countdown.
        inter->timer = 0.f;
        // The first case leaves its interstitial on the screen; it must be closed before the next
        // case sets its own readiness.
        ads.close();
        if (c.ready) {
            ads.setInterstitialReady();
        } else {
            ads.failInterstitialLoad();
        }
        store.setInt("TutorialID", c.step);
        rt.time.timeScale = c.timeScale;
        countSeconds(5);
        // The counting case reaches 0 and shows: 120 again.
        EXPECT_EQ(inter->sec, c.secAfter == 0 ? 120 : c.secAfter);
        rt.time.timeScale = 1.f;
    }
    EXPECT_EQ(calls("showInterstitial"), 1);
}

// A count already at zero neither goes negative nor starts over while no ad is ready. Once one is,
// a frame of zero length shows it, so no further second has to pass.
TEST_F(ShowInterstitialScriptTest, AtZeroItWaitsWithThePanelUntilOneIsReady) {
    inter->sec = 0;
    countSeconds(3);
    EXPECT_EQ(inter->sec, 0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "Display ADS in 0...");
    EXPECT_EQ(calls("showInterstitial"), 0);

    ads.setInterstitialReady();
    step(1, 0.f);
    EXPECT_EQ(calls("showInterstitial"), 1);
    EXPECT_EQ(inter->sec, 120);
}

TEST_F(ShowInterstitialScriptTest, ADestroyedScriptDoesNotAskForTheNextOne) {
    ads.setInterstitialReady();
    step(1, 0.f);
    inter->ShowInterstitialButtonClicked();
    // The close comes first and the script is destroyed before a frame can deliver the news. The
    // single load is the one from start-up; a living script would have made a second.
    ads.close();
    scene.destroy(&inter->gameObject());
    step(2, 0.f);
    EXPECT_EQ(calls("loadInterstitial"), 1);
}

} // namespace
