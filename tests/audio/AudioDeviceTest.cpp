// The silent device, the sound sources of scene data and the listener, and
// the ad overlay's mute, headless.
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "support/GameFixture.h"

#include <algorithm>

namespace {

using engine::AudioBus;

// The requests are checked by index, so their order matters as much as their content. playAt() is
// given no bus, and startLoop() is given neither a bus nor a place.
TEST(SilentAudio, KeepsEveryRequestInOrderWithItsPlaceBusAndVolume) {
    engine::SilentAudio a;
    a.play("click", 0.5f, AudioBus::Effects);
    a.playAt("bite", {1.f, 2.f, 3.f}, 0.25f);
    const engine::LoopId wind = a.startLoop("ambience_wind", 0.8f);
    ASSERT_EQ(a.requests.size(), 3u);
    EXPECT_EQ(a.requests[0].name, "click");
    EXPECT_FALSE(a.requests[0].positioned);
    EXPECT_FLOAT_EQ(a.requests[0].volume, 0.5f);
    EXPECT_EQ(a.requests[1].name, "bite");
    EXPECT_TRUE(a.requests[1].positioned);
    EXPECT_EQ(a.requests[1].position, glm::vec3(1.f, 2.f, 3.f));
    EXPECT_TRUE(a.requests[2].loop);
    // No bus was passed to startLoop(), so this pins Ambience as its default.
    EXPECT_EQ(a.requests[2].bus, AudioBus::Ambience);
    EXPECT_EQ(a.count("bite"), 1);
    EXPECT_EQ(a.count("swing"), 0);

    // Loops have ids of their own and stop one by one.
    const engine::LoopId water = a.startLoop("water_loop");
    // A started loop never gets id 0 here, and two running loops never share an id, or stopping
    // one would stop the other.
    EXPECT_NE(wind, 0);
    EXPECT_NE(wind, water);
    a.stopLoop(wind);
    EXPECT_EQ(a.activeLoops, std::vector<engine::LoopId>{water});
    a.stopLoop(wind); // twice: nothing
    EXPECT_EQ(a.activeLoops.size(), 1u);

    // Master and bus volumes are stored apart, not multiplied together: with master at 0.5,
    // effects must still read 0.25 and not 0.125.
    a.setMasterVolume(0.5f);
    a.setBusVolume(AudioBus::Effects, 0.25f);
    a.setBusVolume(AudioBus::Ambience, 0.75f);
    EXPECT_FLOAT_EQ(a.master, 0.5f);
    EXPECT_FLOAT_EQ(a.effects, 0.25f);
    EXPECT_FLOAT_EQ(a.ambience, 0.75f);
    a.setMuted(true);
    EXPECT_TRUE(a.muted());
    a.setMuted(false);
    EXPECT_FALSE(a.muted());
}

TEST(SilentAudio, ALongRunKeepsOnlyTheNewestRequests) {
    engine::SilentAudio a;
    // Three times kKept requests go in, then one more, so older ones have to be dropped. The check
    // below is an upper bound, not an exact size, which leaves the device free to drop old
    // requests in blocks. Only the survival of the newest one is fixed.
    for (std::size_t i = 0; i < engine::SilentAudio::kKept * 3; ++i) {
        a.play(i % 2 ? "step_soil" : "step_grass");
    }
    a.play("land");
    EXPECT_LE(a.requests.size(), engine::SilentAudio::kKept);
    EXPECT_EQ(a.requests.back().name, "land");
}

// Puts a recording device and a listener system into the fixture's runtime. Tests create sources
// with source(), advance frames with step() and then read what reached the device.
class AudioSourceTest : public GameFixture {
protected:
    AudioSourceTest() {
        rt.services.audio = &silent;
        rt.addSystem(&listener);
    }
    // The device is a member of this class and is destroyed before the GameFixture base with its
    // runtime. Clearing the pointer keeps the base's teardown from reaching a device that is gone.
    ~AudioSourceTest() override { rt.services.audio = nullptr; }

    // The fields are filled in after addComponent(), and tests still change the bus after this
    // returns. That works because the sound starts no sooner than the next step(). The object is
    // named after its sound.
    engine::AudioSource* source(const char* sound, bool loop, bool positional,
                                glm::vec3 at = glm::vec3(0.f)) {
        engine::GameObject* o = scene.createObject(sound);
        o->transform().setPosition(at);
        auto* s = o->addComponent<engine::AudioSource>();
        s->sound = sound;
        s->loop = loop;
        s->positional = positional;
        return s;
    }

    engine::SilentAudio silent;
    engine::AudioListenerSystem listener;
};

TEST_F(AudioSourceTest, TheRuntimesDeviceIsTheOneScriptsReach) {
    engine::audio().play("click");
    EXPECT_EQ(silent.count("click"), 1);
    // The device is looked up again at each call, so clearing the service takes effect at once,
    // and audio() can still be called without one.
    rt.services.audio = nullptr;
    engine::audio().play("click"); // a silent one of its own: nothing reaches ours
    EXPECT_EQ(silent.count("click"), 1);
}

TEST_F(AudioSourceTest, ALoopPlaysWhileItsObjectIsShownAndFollowsIt) {
    engine::AudioSource* water = source("water_loop", true, true, {4.f, 0.f, 2.f});
    water->bus = "effects";
    step();
    ASSERT_EQ(silent.count("water_loop"), 1);
    EXPECT_EQ(silent.requests.back().bus, AudioBus::Effects);
    EXPECT_EQ(silent.activeLoops.size(), 1u);
    EXPECT_EQ(silent.loopPositions.at(water->playing()), glm::vec3(4.f, 0.f, 2.f));

    // Only the place of the running loop changes: playing() still gives a valid key into
    // loopPositions, and the new position arrives with the next step.
    water->transform().setPosition({-3.f, 1.f, 0.f});
    step();
    EXPECT_EQ(silent.loopPositions.at(water->playing()), glm::vec3(-3.f, 1.f, 0.f));

    water->gameObject().setActive(false);
    step();
    EXPECT_TRUE(silent.activeLoops.empty()) << "stopped with its object hidden";
    water->gameObject().setActive(true);
    step();
    // Showing the object again makes a second request, not a resumed first one, so the count rises
    // to 2 while just one loop is active.
    EXPECT_EQ(silent.count("water_loop"), 2);
    EXPECT_EQ(silent.activeLoops.size(), 1u);
    scene.destroy(&water->gameObject());
    step();
    EXPECT_TRUE(silent.activeLoops.empty()) << "stopped with its object gone";
}

TEST_F(AudioSourceTest, AFlatOneShotPlaysOnEachShowingAndABadBusIsAmbience) {
    engine::AudioSource* chime = source("sell", false, false);
    // An unknown bus name does not silence the source: it falls back to Ambience and leaves a line
    // in the log.
    chime->bus = "loud";
    step();
    EXPECT_EQ(silent.count("sell"), 1);
    EXPECT_FALSE(silent.requests.back().positioned);
    EXPECT_EQ(silent.requests.back().bus, AudioBus::Ambience);
    EXPECT_TRUE(log.contains("bus \"loud\" is no bus"));
    EXPECT_TRUE(silent.activeLoops.empty());
    // Switching off and on replays the one-shot straight away, with no step() in between.
    chime->setEnabled(false);
    chime->setEnabled(true);
    EXPECT_EQ(silent.count("sell"), 2);
}

TEST_F(AudioSourceTest, TheListenerIsAtTheFirstEnabledCamera) {
    engine::GameObject* off = scene.createObject("Off camera");
    // This camera is created first but disabled, so a listener that ignored the enabled state
    // would end up at x = 100 and not at the eye.
    off->addComponent<engine::Camera>()->setEnabled(false);
    off->transform().setPosition({100.f, 0.f, 0.f});
    engine::GameObject* eye = scene.createObject("Eye");
    eye->addComponent<engine::Camera>();
    eye->transform().setPosition({1.f, 2.f, 3.f});
    step();
    EXPECT_EQ(silent.listener, glm::vec3(1.f, 2.f, 3.f));
    eye->transform().setPosition({5.f, 2.f, 3.f});
    step();
    EXPECT_EQ(silent.listener, glm::vec3(5.f, 2.f, 3.f)) << "followed every frame";
    // Both switches happen before the same step, so the listener goes straight from one camera to
    // the other.
    eye->setActive(false);
    off->getComponent<engine::Camera>()->setEnabled(true);
    step();
    EXPECT_EQ(silent.listener, glm::vec3(100.f, 0.f, 0.f)) << "the next camera when it goes";
}

// Adds offline advertising and its overlay to the audio fixture, so that the overlay's effect on
// the device's mute can be followed frame by frame.
class AdMuteTest : public AudioSourceTest {
protected:
    AdMuteTest() : ads(rt.time, rt.random, settings()) {
        rt.services.advertising = &ads;
        EXPECT_TRUE(ads.start("1f3a5c7e9"));
        overlay = scene.createObject("AdOverlay")->addComponent<engine::AdOverlay>();
        // A frame of zero length lets the overlay start without using up any of the advertising
        // delays.
        step(1, 0.f);
    }
    // As with the device, the service is a member that goes before the runtime, so the runtime
    // must let go of it first.
    ~AdMuteTest() override { rt.services.advertising = nullptr; }
    // Short times keep the step counts small. It is static because it runs in the initialiser
    // list, before this class's own members exist.
    static engine::OfflineAdSettings settings() {
        engine::OfflineAdSettings s;
        s.loadDelay = 0.5f;
        s.videoSeconds = 2.f;
        s.autoCloseSeconds = 0.f;
        return s;
    }
    engine::OfflineAdvertising ads;
    engine::AdOverlay* overlay = nullptr;
};

TEST_F(AdMuteTest, TheGameIsMutedWhileAnAdIsUpAndHeardAgainAfter) {
    ads.loadRewardedVideo();
    // Three steps of 0.25 s make 0.75 s, past the 0.5 s load delay. Loading alone must not mute
    // the game.
    step(3, 0.25f);
    ASSERT_TRUE(ads.isRewardedVideoAvailable());
    EXPECT_FALSE(silent.muted());
    ads.showRewardedVideo();
    step(1, 0.f);
    ASSERT_TRUE(overlay->shown());
    EXPECT_TRUE(silent.muted());
    // Twelve steps of 0.25 s are 3 s, longer than the 2 s video.
    step(12, 0.25f); // watched to the end: still up until closed
    EXPECT_TRUE(silent.muted());
    overlay->closePressed();
    step(1, 0.f);
    EXPECT_FALSE(overlay->shown());
    EXPECT_FALSE(silent.muted());

    // An overlay removed while its ad is up owes the unmute.
    step(3, 0.25f);
    // The next video is there without another loadRewardedVideo() in this test; the 0.75 s just
    // stepped covers its load delay.
    ASSERT_TRUE(ads.isRewardedVideoAvailable());
    ads.showRewardedVideo();
    step(1, 0.f);
    ASSERT_TRUE(silent.muted());
    // closePressed() is never called this time, so the unmute has to come from the overlay's own
    // removal.
    scene.destroy(&overlay->gameObject());
    step(1, 0.f);
    EXPECT_FALSE(silent.muted());
}

} // namespace
