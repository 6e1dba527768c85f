// A video button's loading look: it follows the service's availability on
// every frame, whoever changes it, and comes back to the scene's colours.
#include "services/VideoButton.h"
#include "engine/scene/game_object.h"
#include "engine/services/advertising.h"
#include "engine/ui/image.h"
#include "support/GameFixture.h"

namespace {

using engine::GameObject;

class VideoButtonTest : public GameFixture {
protected:
    void SetUp() override {
        rt.services.advertising = &ads;
        GameObject* o = scene.createObject("Button");
        face = o->addComponent<engine::Image>();
        face->color = kFace;
        loading = scene.createObject("Loading", o);
        button = o->addComponent<VideoButton>();
        button->loading = loading;
        button->dim = true;
    }
    void TearDown() override { rt.services.advertising = nullptr; }

    bool looksLoading() const {
        const bool dimmed = face->color == button->dimColor;
        EXPECT_EQ(dimmed, loading->activeSelf()) << "the face and the label agree";
        EXPECT_TRUE(dimmed || face->color == kFace);
        return loading->activeSelf();
    }

    static constexpr glm::vec4 kFace{0.95f, 0.75f, 0.25f, 1.f};
    engine::FakeAdvertising ads;
    engine::Image* face = nullptr;
    GameObject* loading = nullptr;
    VideoButton* button = nullptr;
};

TEST_F(VideoButtonTest, ShowsLoadingExactlyWhileNoVideoIsAvailable) {
    step();
    EXPECT_TRUE(looksLoading()) << "none loaded yet";

    ads.setRewardedAvailable(true);
    step();
    EXPECT_FALSE(looksLoading());

    // A shown video takes the one that was ready: loading again, with no
    // other call than the show.
    ads.showRewardedVideo();
    step();
    EXPECT_TRUE(looksLoading());

    ads.close();
    ads.setRewardedAvailable(true);
    step();
    EXPECT_FALSE(looksLoading());

    // Hidden while the state changes, it shows the right look on its first
    // frame back.
    button->gameObject().setActive(false);
    ads.showRewardedVideo();
    step(2);
    button->gameObject().setActive(true);
    step();
    EXPECT_TRUE(looksLoading());
}

TEST_F(VideoButtonTest, FollowsEachProviderAndWaitsWithoutOne) {
    engine::DevelopmentAdvertising dev;
    const struct {
        const char* what;
        engine::AdvertisingProvider* provider;
        bool loading;
    } cases[] = {
        {"development: always one", &dev, false},
        {"no service", nullptr, true},
        {"fake with none", &ads, true},
        {"development again", &dev, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt.services.advertising = c.provider;
        step();
        EXPECT_EQ(looksLoading(), c.loading);
    }
}

TEST_F(VideoButtonTest, WithoutDimTheFaceKeepsItsColour) {
    button->dim = false;
    step();
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(face->color, kFace);
}

} // namespace
