/*
 * Presses, drags and lifts scripted fingers on the joystick pad, the run field and the look field,
 * and checks what reaches the player: the move input, the run lock, the view and the tutorial
 * step. Each test calls start() first, which stores the tutorial step and builds the scene, then
 * feeds touches by pointer number and runs frames so that they take effect. The stick's value and
 * the run lock are static members, so the tests read them directly and compare them with what the
 * body does.
 */
#include "movement/BodyFixture.h"

namespace {

class TouchControlsTest : public BodyFixture {
protected:
    // The step has to be in the store before build(), so that the scene starts with it; the frame
    // lets the controls run once before the first touch.
    void start(int tutorialStep) {
        store.setInt("TutorialID", tutorialStep);
        build();
        frames(1);
    }
    glm::vec2 padCentre() const { return {300.f, 300.f}; }
    glm::vec2 knob() const {
        return joystick->handle->gameObject()
            .getComponent<engine::RectTransform>()
            ->anchoredPosition;
    }
};

TEST_F(TouchControlsTest, PadInputIsClampedToTheRimAndThePressCountsAsADrag) {
    start(3);
    touchDown(0, padCentre() + glm::vec2(50.f, 0.f)); // half way to the right edge
    frames(1);
    EXPECT_NEAR(Pello::Joystick::InputV.x, 0.5f, 1e-5f);
    EXPECT_EQ(joystick->mainColor.a, 1.f);
    // An offset of (300, 300) over the radius of 100 is (3, 3), longer than 1, so it is cut to
    // length 1: 0.707 each way, and the knob stands at 70.7.
    touchMove(0, padCentre() + glm::vec2(300.f, 300.f)); // far beyond the rim
    frames(1);
    EXPECT_NEAR(glm::length(Pello::Joystick::InputV), 1.f, 1e-5f);
    EXPECT_NEAR(Pello::Joystick::InputV.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(knob().x, std::sqrt(0.5f) * 100.f, 1e-3f) << "on the rim of half the pad";
    EXPECT_EQ(body->InputHorizontal(), Pello::Joystick::InputV.x);
}

TEST_F(TouchControlsTest, ReleaseCentresAndFadesToOnePercentInAboutOnePointSevenSeconds) {
    start(3);
    touchDown(0, padCentre() + glm::vec2(80.f, 20.f));
    frames(2);
    touchUp(0);
    frames(1);
    EXPECT_EQ(Pello::Joystick::InputV, glm::vec2(0.f));
    EXPECT_EQ(knob(), glm::vec2(0.f));
    EXPECT_TRUE(joystick->doFade);
    float seconds = 0.f;
    // The five seconds only keep a pad that never fades from looping for ever; the check after the
    // loop then fails.
    while (joystick->joystick->color.a > 0.01f && seconds < 5.f) {
        step(1, 1.f / 60.f);
        seconds += 1.f / 60.f;
    }
    EXPECT_NEAR(seconds, 1.7f, 0.1f);
    // With the pad released, the keyboard moves the player.
    scripted.next(engine::InputEvent::keyDown(engine::Key::D));
    frames(1);
    EXPECT_EQ(body->InputHorizontal(), 1.f);
}

TEST_F(TouchControlsTest, RunLockStaysOnAfterReleaseInTheFieldAndEndsOnTheNextPadTouch) {
    start(3);
    EXPECT_FALSE(runField->gameObject().getComponent<engine::Image>()->raycastTarget);
    touchDown(0, padCentre());
    frames(1);
    EXPECT_TRUE(runField->gameObject().getComponent<engine::Image>()->raycastTarget);
    touchMove(0, {300.f, 700.f}); // into the run field
    frames(1);
    EXPECT_TRUE(Pello::RunField::inRunField);
    EXPECT_TRUE(runField->runFieldOutline->enabled());
    touchUp(0);
    frames(1);
    EXPECT_TRUE(Pello::RunField::inRunField) << "letting go in the field keeps the lock";
    // The pad fades out; the run field alone fades back in to show the lock.
    step(180, 1.f / 60.f);
    EXPECT_LE(joystick->joystick->color.a, 0.01f);
    EXPECT_GT(joystick->imageRunField->color.a, 0.9f);
    EXPECT_EQ(body->moveCondition, Pello::MoveConditions::Run);
    // A fresh press on the pad, here by another finger, is what ends the lock; the lift before it
    // did not.
    touchDown(1, padCentre() + glm::vec2(0.f, 10.f));
    frames(1);
    EXPECT_FALSE(Pello::RunField::inRunField);
}

TEST_F(TouchControlsTest, TheRunFieldIsLitOnlyWhileTheLockIsOn) {
    start(3);
    EXPECT_FALSE(runField->runFieldOutline->enabled()) << "no lock before any drag";
    touchDown(0, padCentre());
    frames(1);
    touchMove(0, {300.f, 700.f});
    frames(1);
    touchUp(0);
    step(180, 1.f / 60.f); // the pad fades, the field comes up to show the lock
    ASSERT_TRUE(runField->runFieldOutline->enabled());
    ASSERT_GT(joystick->imageRunField->color.a, 0.9f);
    sit->Sit(); // sitting ends the run
    step(180, 1.f / 60.f);
    EXPECT_FALSE(Pello::RunField::inRunField);
    EXPECT_FALSE(runField->runFieldOutline->enabled());
    EXPECT_LE(joystick->imageRunField->color.a, 0.01f) << "and the field goes out";
}

TEST_F(TouchControlsTest, FirstPadAndLookTouchesMoveTheTutorialOnlyFromTheirSteps) {
    start(0);
    touchDown(3, {1500.f, 500.f}); // the look field at step 0 changes nothing
    frames(2);
    EXPECT_EQ(store.getInt("TutorialID"), 0);
    touchUp(3);
    touchDown(0, padCentre());
    frames(1);
    EXPECT_EQ(store.getInt("TutorialID"), 1);
    touchUp(0);
    frames(1);
    touchDown(1, {1500.f, 500.f}); // a press without movement is enough
    frames(2); // the press lands after the frame's physics step; the next step sees it
    EXPECT_EQ(store.getInt("TutorialID"), 2);
    touchUp(1);
    // By now the step is 2, and a touch on the pad that moved step 0 on has to leave it there.
    touchDown(0, padCentre());
    frames(2);
    EXPECT_EQ(store.getInt("TutorialID"), 2);
}

TEST_F(TouchControlsTest, LookDragTurnsOnceAFrameAndTiltsTheCamera) {
    start(3);
    touchDown(0, {1500.f, 500.f});
    frames(1);
    touchMove(0, {1550.f, 480.f});
    frames(1);
    EXPECT_EQ(touchField->touchDist, glm::vec2(50.f, -20.f));
    EXPECT_NEAR(engine::yawDegrees(player->transform().rotation()), 50.f * 10.f * kDt, 1e-3f);
    // The drag of -20 px in y gives a positive angle, because rotateAngle.x grows as the camera
    // looks down.
    EXPECT_NEAR(camera->rotateAngle.x, 20.f * 10.f * kDt, 1e-3f) << "dragging down looks down";
    frames(1);
    // touchDist is the move of one frame. If it kept its last value, a resting finger would go on
    // turning the view.
    EXPECT_EQ(touchField->touchDist, glm::vec2(0.f)) << "no movement, no drag";
    touchUp(0);
    frames(1);
    EXPECT_FALSE(touchField->isPressed);
}

} // namespace
