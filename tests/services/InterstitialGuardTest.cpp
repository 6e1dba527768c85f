// The interstitial waits while a panel of the game or a rewarded video holds
// the screen, on the fake service.
#include "engine/scene/game_object.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "engine/ui/canvas.h"
#include "services/ShowInterstitialScript.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <functional>

namespace {

constexpr float kFrame = 0.25f;

// The first two values stop the countdown. The third is the counter-example: a layer that is up
// but must not stop it.
enum class Holder { GamePanel, Video, AdsOwnLayer };

// The parameter picks what is put on the screen, so the test below runs once per Holder with a new
// fixture.
class InterstitialGuardTest : public GameFixture, public ::testing::WithParamInterface<Holder> {
protected:
    void SetUp() override {
        rt.services.advertising = &ads;
        store.setInt("TutorialID", 3);
        inter = scene.createObject("ADS")->addComponent<ShowInterstitialScript>();
        // Two seconds are fewer than the four the test waits, so a countdown that wrongly kept
        // running would show an ad and be caught.
        inter->sec = 2;
        ads.setInterstitialReady();
        step(1, 0.f);
    }
    void TearDown() override { rt.services.advertising = nullptr; }

    int shows() const {
        return static_cast<int>(std::count(ads.calls.begin(), ads.calls.end(), "showInterstitial"));
    }
    void countSeconds(int n) { step(4 * n, kFrame); }

    // Puts the holder up; returns what takes it down.
    std::function<void()> hold(Holder h) {
        switch (h) {
        case Holder::GamePanel: {
            engine::GameObject* panel = scene.createObject("SettingsPanel");
            // The modal flag is set on a plain canvas with nothing else on it, so the guard has to
            // recognise a panel by its canvas and not by a particular script.
            panel->addComponent<engine::Canvas>()->modal = true;
            return [panel] { panel->setActive(false); };
        }
        case Holder::Video:
            // A video must be available before it can be shown. It then holds the screen until the
            // returned function closes it.
            ads.setRewardedAvailable(true);
            ads.showRewardedVideo();
            return [this] { ads.close(); };
        case Holder::AdsOwnLayer: {
            // The layer that draws ads is up (as when another kind is showing).
            auto* overlay = scene.createObject("AdOverlay")->addComponent<engine::AdOverlay>();
            // The overlay gets one frame before layer() is dereferenced; its zero length leaves
            // the countdown at 2.
            step(1, 0.f);
            overlay->layer()->gameObject().setActive(true);
            return [overlay] { overlay->layer()->gameObject().setActive(false); };
        }
        }
        // Not reached for the three named values. It returns an empty action and not an empty
        // std::function, which would throw when called.
        return [] {};
    }

    engine::FakeAdvertising ads;
    ShowInterstitialScript* inter = nullptr;
};

TEST_P(InterstitialGuardTest, WaitsWithItsCountdownWhileTheScreenIsHeld) {
    const bool holds = GetParam() != Holder::AdsOwnLayer;
    const std::function<void()> release = hold(GetParam());
    step(1, 0.f);
    // Without a holder, two of these seconds bring the count to 0 and show one ad. The count then
    // restarts at 120, so the other two cannot show a second one.
    countSeconds(4);
    if (!holds) {
        EXPECT_EQ(shows(), 1) << "the ads' own layer is no panel of the game";
        return;
    }
    EXPECT_EQ(shows(), 0);
    EXPECT_EQ(inter->sec, 2) << "the last seconds are counted only in play";
    // Tries the path that skips the countdown: the guard has to sit in the request itself as well.
    inter->ShowInterstitialButtonClicked();
    EXPECT_EQ(shows(), 0) << "nor does a direct request show one";

    // The count continues from the 2 it was held at: one second gives 1, and the next reaches 0
    // and shows the ad. The time spent waiting is not made up for.
    release();
    step(1, 0.f);
    countSeconds(1);
    EXPECT_EQ(shows(), 0);
    EXPECT_EQ(inter->sec, 1);
    countSeconds(1);
    EXPECT_EQ(shows(), 1);
    EXPECT_TRUE(ads.showingInterstitial());
}

INSTANTIATE_TEST_SUITE_P(Holders, InterstitialGuardTest,
                         ::testing::Values(Holder::GamePanel, Holder::Video, Holder::AdsOwnLayer),
                         [](const ::testing::TestParamInfo<Holder>& info) {
                             // GoogleTest builds the test's full name from this, such as
                             // Holders/InterstitialGuardTest.WaitsWithItsCountdownWhileTheScreenIsHeld/Video.
                             // The names must be unique and made of letters, digits or
                             // underscores.
                             switch (info.param) {
                             case Holder::GamePanel:
                                 return "GamePanel";
                             case Holder::Video:
                                 return "Video";
                             case Holder::AdsOwnLayer:
                                 return "AdsOwnLayer";
                             }
                             return "";
                         });

} // namespace
