/*
 * Checks how the camera animation follows the body's movement conditions, and how the settings
 * sliders write to the body and camera. The animation tests share a small hand-made animator with
 * a looping Move state and one-shot Jump and Fell states. Conditions reach the animation either
 * through the body during frames or by calling MoveAnimation directly. Time spent falling is added
 * up, and only a total above the threshold may turn a landing into the Fell animation.
 */
#include "engine/animation/animator.h"
#include "engine/ui/slider.h"
#include "movement/BodyFixture.h"
#include "movement/PelloCameraAnimation.h"
#include "movement/Settings.h"

#include <functional>

namespace {

using Pello::MoveConditions;

class CameraAnimationTest : public BodyFixture {
protected:
    void SetUp() override {
        store.setInt("TutorialID", 3);
        build();
        GameObject* cam = scene.createObject("Camera", body->cameraVert.get());
        animator = cam->addComponent<engine::Animator>();
        auto state = [](const char* name, bool loop) {
            engine::AnimationState s;
            s.name = name;
            s.length = 0.3f;
            s.loop = loop;
            return s;
        };
        // The state and parameter names are the ones the tests look up again, so they have to
        // match exactly.
        animator->controller.defaultState = "Move";
        animator->controller.floatParameters = {{"Move", 0.f}};
        animator->controller.states = {state("Move", true), state("Jump", false),
                                       state("Fell", false)};
        anim = cam->addComponent<Pello::PelloCameraAnimation>();
        anim->controller = body;
        anim->changeAnimationSpeed = 4.f;
        anim->timeToFallAnimation = 0.5f;
        frames(10); // settle on the floor
        // A fatal failure in SetUp skips the test body, so each test can rely on starting from a
        // finished landing.
        ASSERT_EQ(body->moveCondition, MoveConditions::Idle);
    }
    engine::Animator* animator = nullptr;
    Pello::PelloCameraAnimation* anim = nullptr;
};

TEST_F(CameraAnimationTest, BobBlendFollowsTheConditionAtItsRate) {
    Pello::Joystick::InputV = {0.f, 1.f};
    frames(1);
    EXPECT_EQ(anim->blendAnimation, 0.5f);
    // The first step covers changeAnimationSpeed * kDt, or 8 percent, of the gap from 0 to 0.5,
    // which is 0.04.
    EXPECT_NEAR(anim->currentBlendAnimation, 0.5f * 4.f * kDt, 1e-5f);
    frames(100);
    EXPECT_NEAR(animator->getFloat("Move"), 0.5f, 1e-3f);
    Pello::RunField::inRunField = true;
    frames(1);
    EXPECT_EQ(anim->blendAnimation, 1.f);
}

TEST_F(CameraAnimationTest, JumpPlaysAtOnceAndOnlyALongFallPlaysTheLanding) {
    jump->jumpForce = 3.f; // about 0.3 s in the air
    jump->Jump();
    // Checked before a frame has passed: the state has to change inside the Jump call itself.
    EXPECT_TRUE(animator->isInState("Jump"));
    for (int i = 0; i < 100 && body->moveCondition != MoveConditions::Idle; ++i) {
        frames(1);
    }
    EXPECT_FALSE(animator->isInState("Fell")) << "a short hop lands quietly";
    // The time in the air must be cleared on landing, otherwise several short hops would add up to
    // a hard one.
    EXPECT_EQ(anim->fallTime, 0.f);
    // A drop from high up: more than half a second in the air.
    player->transform().localPosition = {0.f, 6.f, 0.f};
    frames(2); // the first step still reads the last move's ground contact
    ASSERT_EQ(body->moveCondition, MoveConditions::Fall);
    for (int i = 0; i < 200 && body->moveCondition != MoveConditions::Idle; ++i) {
        frames(1);
    }
    EXPECT_TRUE(animator->isInState("Fell"));
}

TEST_F(CameraAnimationTest, AFallThatEndsInWaterOrOnALadderMakesNoHardLandingLater) {
    // catchIt ends the fall without a landing and letGo undoes it. The ladder needs no letGo,
    // since the Climb report is all the animation gets.
    struct Case {
        const char* name;
        std::function<void()> catchIt, letGo;
    };
    const Case cases[] = {
        {"ladder", [&] { anim->MoveAnimation(MoveConditions::Climb); }, [] {}},
        {"water", [&] { body->inWater = true; }, [&] { body->inWater = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The animator is shared by both cases, so it is put back to Move before each one.
        animator->play("Move");
        // Called directly, so the animation counts a fall while the body itself stands on the
        // floor.
        anim->MoveAnimation(MoveConditions::Fall);
        ASSERT_GT(anim->fallTime, 0.f);
        c.catchIt();
        // These 0.8 s exceed the 0.5 s threshold, so a fall timer left running would make the next
        // landing a hard one.
        frames(40); // 0.8 s go by
        c.letGo();
        anim->MoveAnimation(MoveConditions::Fell); // an ordinary short landing later
        EXPECT_FALSE(animator->isInState("Fell"));
        EXPECT_EQ(anim->fallTime, 0.f);
    }
}

TEST_F(BodyFixture, SettingsSlidersClampTheSceneValuesAndChangeTheControlsAtOnce) {
    build();
    GameObject* panel = scene.createObject("SettingsPanel");
    auto slider = [&](const char* name, float min, float value) {
        auto* s = scene.createObject(name, panel)->addComponent<engine::Slider>();
        s->setRange(min, 100.f);
        // Set without notifying. These values must lose to those already on the body and camera,
        // as the 12 and 3 checked below show.
        s->setValueWithoutNotify(value);
        return s;
    };
    auto* settings = panel->addComponent<Pello::Settings>();
    settings->controller = body;
    settings->cameraRotation = camera;
    settings->settingsField = panel;
    settings->sensivity = slider("Sensitivity", 1.f, 5.f);
    settings->cameraSpeedSmoothX = slider("SmoothX", 0.f, 0.f);
    settings->cameraSpeedSmoothY = slider("SmoothY", 0.f, 0.f);
    body->sensivity = 35.f; // above the limit of 20
    body->rotateSpeedSmooth = 12.f;
    camera->rotateSpeedSmooth = 3.f;
    // The limits are applied during this frame: the sliders start with a maximum of 100 and come
    // out with 20 and 30.
    frames(1);
    EXPECT_EQ(settings->sensivity->maxValue(), 20.f);
    EXPECT_EQ(settings->cameraSpeedSmoothX->maxValue(), 30.f);
    EXPECT_EQ(body->sensivity, 20.f) << "a scene value above the limit becomes the limit";
    EXPECT_EQ(body->rotateSpeedSmooth, 12.f);
    EXPECT_EQ(camera->rotateSpeedSmooth, 3.f);
    settings->sensivity->setValue(7.5f);
    // The X slider belongs to the body's turning and the Y slider to the camera's tilt. No frame
    // runs before the checks, so the change has to come from the slider's own notification.
    settings->cameraSpeedSmoothY->setValue(9.f);
    EXPECT_EQ(body->sensivity, 7.5f);
    EXPECT_EQ(camera->rotateSpeedSmooth, 9.f);
    settings->EnableSettings();
    EXPECT_FALSE(panel->activeSelf());
    // The panel carries the Settings component itself, so this second call is made on a hidden
    // object and must still bring it back.
    settings->EnableSettings();
    EXPECT_TRUE(panel->activeSelf());
}

} // namespace
