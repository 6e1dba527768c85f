// The ADS object of the game's own scene data, on the offline service: it
// lives through death restarts with one set of scripts, listeners and
// overlay, and still shows, draws and rewards after them.
#include "app/GameSession.h"
#include "core/PlayerInformation.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "engine/ui/text.h"
#include "services/ShowInterstitialScript.h"
#include "services/ShowRewardedVideoScript.h"
#include "support/GameFixture.h"

namespace {

constexpr float kFrame = 0.25f;

// In frames of kFrame a load takes two, a video eight and an interstitial's minimum four.
engine::OfflineAdSettings shortAds() {
    engine::OfflineAdSettings s;
    s.loadDelay = 0.5f;
    s.videoSeconds = 2.f;
    s.interstitialSeconds = 1.f;
    s.autoCloseSeconds = 0.f;
    return s;
}

class AdsObjectReloadTest : public GameFixture {
protected:
    // Runs once, before the first test of the suite, so the component types are known by the time
    // scene data is loaded.
    static void SetUpTestSuite() { registerComponentTypes(); }
    AdsObjectReloadTest() : ads(rt.time, rt.random, shortAds()) {
        rt.services.advertising = &ads;
        // The test never calls start() itself. The key is put where the game's own code can read
        // it, and started() is checked after the reloads.
        rt.settings["ads_app_key"] = "1f3a5c7e9";
        rt.addSystem(&physicsWorld);
    }
    void TearDown() override {
        // Colliders leave the world while it still exists.
        scene.registerScene(-1, [](engine::Scene&) {});
        // physicsWorld is destroyed before the base's scene, so loading the empty scene has to
        // happen here, while both are alive. The provider is detached only afterwards.
        scene.loadNow(-1);
        rt.services.advertising = nullptr;
    }
    void seconds(float s) { step(static_cast<int>(s / kFrame + 0.5f), kFrame); }

    engine::PhysicsWorld physicsWorld;
    engine::OfflineAdvertising ads;
};

TEST_F(AdsObjectReloadTest, AfterDeathRestartsOneAdsObjectStillShowsDrawsAndRewards) {
    store.setInt("TutorialID", 3);
    ASSERT_TRUE(registerShippedScenes());
    rt.boot(0);
    step(2);
    ASSERT_EQ(scene.findAllWithTag("ADS").size(), 1u);
    // Kept from before the reloads, so that the object found afterwards can be compared with this
    // very one and not just counted.
    const engine::Ref<engine::GameObject> adsObject = scene.findWithTag("ADS");
    for (int reload = 0; reload < 2; ++reload) {
        PlayerInformation::instance->but_die();
        step(3);
    }
    // The exact count guards the checks that follow: without real reloads, a single ADS object
    // would prove nothing.
    ASSERT_EQ(scene.loadCount(), 4);
    ASSERT_EQ(scene.findAllWithTag("ADS").size(), 1u);
    ASSERT_EQ(scene.findWithTag("ADS"), adsObject.get());
    EXPECT_TRUE(ads.started());
    // The static instances must still lead to the surviving object, not to a copy that came with a
    // reloaded scene.
    EXPECT_EQ(&ShowRewardedVideoScript::instance->gameObject(), adsObject.get());
    EXPECT_EQ(&ShowInterstitialScript::instance->gameObject(), adsObject.get());
    engine::GameObject* overlayObject = adsObject->findChild("AdOverlay");
    ASSERT_NE(overlayObject, nullptr);
    auto* overlay = overlayObject->getComponent<engine::AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlayObject->childCount(), 2) << "its parts were built once: banner and layer";

    // A video through the surviving script: drawn, and its reward heard once.
    seconds(shortAds().loadDelay);
    ASSERT_TRUE(ads.isRewardedVideoAvailable());
    ShowRewardedVideoScript::instance->ShowRewardedVideoButtonClicked("NO");
    // Zero length, so the overlay draws the video with its full 2 s left.
    step(1, 0.f);
    EXPECT_TRUE(overlay->shown());
    EXPECT_EQ(overlay->countdown(), "Reward in 2 s");
    seconds(shortAds().videoSeconds);
    // The reward is queued when the video ends and heard in the next frame. A second listener left
    // over from a reload would log the line twice.
    step(1, 0.f);
    EXPECT_EQ(log.count("reward \"NO\": nothing to grant"), 1) << "one listener";
    overlay->closePressed();
    step(1, 0.f);
    EXPECT_FALSE(overlay->shown());

    // The interstitial's countdown panel and the show at 0.
    ASSERT_TRUE(ads.isInterstitialReady());
    ShowInterstitialScript& inter = *ShowInterstitialScript::instance;
    // Shortens the script's wait: the text reads 1 after one second, and the ad is shown when the
    // second one is over.
    inter.sec = 2;
    seconds(1.f);
    const engine::Text& timer = *inter.timerText;
    EXPECT_TRUE(timer.gameObject().activeInHierarchy());
    EXPECT_EQ(timer.text, "Display ADS in 1...");
    seconds(1.f);
    EXPECT_TRUE(overlay->shown());
    // The ad's own 1 s minimum only starts with the show, so the script's countdown does not count
    // towards it.
    EXPECT_EQ(overlay->countdown(), "You can close this in 1 s");
    seconds(1.f);
    overlay->closePressed();
    step(2, 0.f);
    EXPECT_FALSE(overlay->shown());
    EXPECT_EQ(log.count("ads: interstitial closed"), 1) << "one listener";
    // A full load delay after the closing is enough only if the script asked for the next
    // interstitial when it heard of it.
    seconds(shortAds().loadDelay);
    EXPECT_TRUE(ads.isInterstitialReady()) << "closing asked for the next one";
}

} // namespace
