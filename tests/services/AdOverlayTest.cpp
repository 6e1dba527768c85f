// The overlay that draws the offline service's ads, headless, on the real
// offline provider with short settings and fixed frame times.
#include "engine/scene/game_object.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/GameFixture.h"

#include <string>

namespace {

constexpr float kFrame = 0.25f; // exact in binary

// Every length here is a whole number of kFrame steps: a load takes two frames, a full video
// sixteen and an interstitial's minimum eight. A wait in these tests therefore ends exactly on a
// frame.
engine::OfflineAdSettings shortAds() {
    engine::OfflineAdSettings s;
    s.loadDelay = 0.5f;
    s.videoSeconds = 4.f;
    s.interstitialSeconds = 2.f;
    s.autoCloseSeconds = 0.f; // only the overlay closes
    return s;
}

class AdOverlayTest : public GameFixture {
protected:
    // The base class, and with it rt, is built before the members, so ads can take its clock and
    // random source in the initializer list.
    AdOverlayTest() : ads(rt.time, rt.random, shortAds()) {
        rt.services.advertising = &ads;
        // Adding the comparison's bool counts the matching events. Both kinds of closing share one
        // counter, because each test shows only one kind.
        ads.listen([this](const engine::AdEvent& e) {
            rewards += e.kind == engine::AdEventKind::Rewarded;
            closed += e.kind == engine::AdEventKind::RewardedClosed ||
                      e.kind == engine::AdEventKind::InterstitialClosed;
        });
        // ASSERT_TRUE returns from its function and cannot be used in a constructor, hence
        // EXPECT_TRUE.
        EXPECT_TRUE(ads.start("1f3a5c7e9"));
        overlay = scene.createObject("AdOverlay")->addComponent<engine::AdOverlay>();
        overlay->picture = "house_ad";
        overlay->title = "Formicary";
        // A frame of zero length runs the new component without using up any of the service's
        // time.
        step(1, 0.f);
    }
    // ads is a member here and is destroyed before the base's rt, so the pointer is cleared first
    // and rt never holds a dead provider.
    ~AdOverlayTest() override { rt.services.advertising = nullptr; }

    // Adding half a frame before the cast rounds to the nearest whole frame: 2.5 s gives 10.5, cut
    // to 10 frames.
    void seconds(float s) { step(static_cast<int>(s / kFrame + 0.5f), kFrame); }

    // The press and the release need a frame each to be seen as two steps. Both frames have zero
    // length, so a click never moves a countdown.
    void click(glm::vec2 screen) {
        scripted.next(engine::InputEvent::mouseMove(screen));
        scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
        step(1, 0.f);
        scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
        step(1, 0.f);
    }
    glm::vec2 closeSpot() const {
        return overlay->closeControl()
            ->getComponent<engine::RectTransform>()
            ->screenRect()
            .center();
    }
    void escape() {
        scripted.next(engine::InputEvent::keyDown(engine::Key::Escape));
        step(1, 0.f);
        scripted.next(engine::InputEvent::keyUp(engine::Key::Escape));
        step(1, 0.f);
    }
    // Shows a video once one has loaded.
    void showVideo() {
        ads.loadRewardedVideo(); // the first; the service loads the next ones itself
        seconds(shortAds().loadDelay);
        // A failed ASSERT leaves only this helper, not the test that called it. The caller
        // therefore asserts shown() itself before it goes on.
        ASSERT_TRUE(ads.isRewardedVideoAvailable());
        ads.showRewardedVideo();
        // Lets the overlay pick up the show while the full length is still left, which is why the
        // countdown starts at 4.
        step(1, 0.f);
    }

    engine::OfflineAdvertising ads;
    engine::AdOverlay* overlay = nullptr;
    int rewards = 0;
    int closed = 0;
};

TEST_F(AdOverlayTest, AVideoCountsDownAndRewardsOnlyWhenWatchedToItsEnd) {
    // After 1 s of the 4 s video 3 s are left. After 2.5 s there are 1.5 s left, which read as 2.
    // Watching for 5 s goes past the end, and the video stays open because shortAds() turns
    // closing by itself off.
    const struct {
        const char* what;
        float watch; // seconds before closing
        const char* countdown;
        bool byEscape;
        int rewards;
    } cases[] = {
        {"closed early with the control", 1.f, "Reward in 3 s", false, 0},
        {"closed early with Escape", 2.5f, "Reward in 2 s", true, 0},
        {"watched to the end", 4.f, "Reward earned", false, 1},
        {"watched to the end, Escape", 5.f, "Reward earned", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run on one fixture, so the counts of the case before must go.
        rewards = closed = 0;
        showVideo();
        ASSERT_TRUE(overlay->shown());
        EXPECT_TRUE(engine::Canvas::modalShown(scene)) << "it holds every press and key";
        // The game's time stands still while the countdown below keeps falling, so the ad does not
        // run on scaled time.
        EXPECT_EQ(rt.time.timeScale, 0.f);
        EXPECT_EQ(overlay->countdown(), "Reward in 4 s");
        EXPECT_TRUE(overlay->closeControl()->activeInHierarchy()) << "a video may always close";

        seconds(c.watch);
        EXPECT_EQ(overlay->countdown(), c.countdown);
        c.byEscape ? escape() : click(closeSpot());
        EXPECT_FALSE(overlay->shown());
        EXPECT_FALSE(engine::Canvas::modalShown(scene));
        EXPECT_EQ(rt.time.timeScale, 1.f);
        // Gives the queued notifications time to arrive and would also reveal a second closing or
        // a late reward. It outlasts the 0.5 s load delay as well, so the next case finds a video.
        seconds(1.f);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST_F(AdOverlayTest, AnInterstitialClosesOnlyOnceItMay) {
    ads.loadInterstitial();
    seconds(shortAds().loadDelay);
    ads.showInterstitial();
    step(1, 0.f);
    ASSERT_TRUE(overlay->shown());
    EXPECT_EQ(overlay->countdown(), "You can close this in 2 s");
    EXPECT_FALSE(overlay->closeControl()->activeInHierarchy());

    // Neither a press where the control will be nor Escape closes it yet.
    const glm::vec2 spot = closeSpot();
    // Half of the 2 s minimum. The click and the Escape that follow take no time, so 1 s is still
    // left when they are refused.
    seconds(1.f);
    EXPECT_EQ(overlay->countdown(), "You can close this in 1 s");
    click(spot);
    escape();
    EXPECT_TRUE(overlay->shown());

    // Brings the total to exactly 2 s: the control appears at the minimum itself, not a frame
    // later.
    seconds(1.f);
    EXPECT_EQ(overlay->countdown(), "");
    EXPECT_TRUE(overlay->closeControl()->activeInHierarchy());
    click(spot);
    EXPECT_FALSE(overlay->shown());
    // The overlay is already hidden, but the closing is a queued notification and needs a frame to
    // be delivered.
    step(1, 0.f);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdOverlayTest, TheBannerTakesOnlyItsStripAtTheTopCentre) {
    // A full-screen button of the game behind it.
    engine::GameObject* hud = scene.createObject("Hud");
    hud->addComponent<engine::Canvas>();
    engine::GameObject* under = scene.createObject("Under", hud);
    auto* r = under->addComponent<engine::RectTransform>();
    // Anchors at 0 and 1 with no extra size stretch the button over the whole canvas, so a press
    // that the overlay lets through always lands on it.
    r->anchorMin = glm::vec2(0.f);
    r->anchorMax = glm::vec2(1.f);
    r->sizeDelta = glm::vec2(0.f);
    under->addComponent<engine::Image>();
    int presses = 0;
    under->addComponent<engine::Button>()->clickHandlers.push_back([&presses] { ++presses; });

    step(1, 0.f);
    EXPECT_FALSE(overlay->banner()->activeInHierarchy()) << "no banner until one loads";
    ads.loadBanner();
    seconds(shortAds().loadDelay);
    ASSERT_TRUE(overlay->banner()->activeInHierarchy());
    // Unlike a video or an interstitial, the banner is not modal and leaves the game its input.
    EXPECT_FALSE(engine::Canvas::modalShown(scene));

    auto* strip = overlay->banner()->getComponent<engine::RectTransform>();
    // On a 1920 wide canvas the left edge is (1920 - 728) / 2 = 596 and the right one 596 + 728 =
    // 1324. With y growing upwards, the strip reaches from 1080 - 90 = 990 to the top.
    EXPECT_EQ(strip->canvasRect(), (engine::Rect{{596.f, 990.f}, {1324.f, 1080.f}}));
    EXPECT_EQ(engine::AdOverlay::bannerRect({1920.f, 1080.f}), strip->canvasRect());

    click({960.f, 1040.f}); // on the strip
    EXPECT_EQ(presses, 0);
    // The first three points lie 5 or 6 units outside the left, right and lower edges, so a strip
    // even slightly too large would swallow a press. The last is far from it.
    for (const glm::vec2 p : {glm::vec2{590.f, 1040.f}, glm::vec2{1330.f, 1040.f},
                              glm::vec2{960.f, 985.f}, glm::vec2{960.f, 500.f}}) {
        click(p);
    }
    EXPECT_EQ(presses, 4) << "everything around the strip is the game's";

    // A wider screen keeps it centred, 728x90 canvas units.
    scripted.next(engine::InputEvent::screenSize({2400.f, 1080.f}));
    step(1, 0.f);
    // The height is unchanged, so only x moves: (2400 - 728) / 2 = 836 and 836 + 728 = 1564.
    EXPECT_EQ(strip->canvasRect(), (engine::Rect{{836.f, 990.f}, {1564.f, 1080.f}}));
}

// Puts the fake in place of the offline provider. The overlay is made in the test itself.
class AdOverlayOnFakeTest : public GameFixture {
protected:
    AdOverlayOnFakeTest() { rt.services.advertising = &fake; }
    ~AdOverlayOnFakeTest() override { rt.services.advertising = nullptr; }
    engine::FakeAdvertising fake;
};

TEST_F(AdOverlayOnFakeTest, AnotherProviderGetsNothingDrawn) {
    // A real service draws its own ads.
    auto* overlay = scene.createObject("AdOverlay")->addComponent<engine::AdOverlay>();
    fake.setRewardedAvailable(true);
    fake.showRewardedVideo();
    step(3);
    // A video really is showing, so the empty overlay is due to the kind of provider and not to a
    // lack of ads.
    ASSERT_TRUE(fake.showingVideo());
    EXPECT_FALSE(overlay->shown());
    EXPECT_FALSE(overlay->banner()->activeInHierarchy());
    EXPECT_FALSE(engine::Canvas::modalShown(scene));
}

} // namespace
