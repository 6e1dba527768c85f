/*
 * Tests the walking body itself: conditions, speed, jumping, swimming, looking, and what it writes
 * to and restores from the store. The fixture builds a player and records each reported condition
 * in order, so tests can compare whole sequences. Settling on the floor may add reports of its
 * own, which is why tests that compare sequences first run some frames and then clear the list.
 * Look input is passed straight to the rotate methods, which use the step time of the last frame,
 * so a frame has to run before them.
 */
#include "movement/BodyFixture.h"

#include "engine/text/text.h"

namespace {

using Pello::MoveConditions;

class PelloMovementTest : public BodyFixture {
protected:
    void SetUp() override {
        store.setInt("TutorialID", 3);
        build();
        body->AddMoveConditionListener([this](MoveConditions c) { heard.push_back(c); });
    }
    std::vector<MoveConditions> heard;
};

TEST_F(PelloMovementTest, ReportsMissingControlsAndStillMovesByKeyboard) {
    // A body alone in a scene: no joystick, look field or run field.
    engine::MemoryLogSink alone;
    // Messages logged from here on go to this separate sink, so the checks see only what the
    // lonely body reports.
    engine::ScopedLogSink guard(alone);
    GameObject* o = scene.createObject("Lonely");
    o->addComponent<engine::CharacterController>();
    scene.destroy(joystick->gameObject().parent());
    // Destruction has to be carried out now: the new component looks for its controls while it is
    // being added, and must not find the old ones.
    scene.flushDestroyed();
    auto* lonely = o->addComponent<Pello::PelloMovement>();
    EXPECT_TRUE(alone.contains("Didn't find \"Joystick\" component. Add a joystick to the scene."));
    EXPECT_TRUE(
        alone.contains("Didn't find \"TouchField\" component. Add a touch field to the scene."));
    EXPECT_TRUE(
        alone.contains("Didn't find \"RunField\" component. Add a run field to the scene."));
    scripted.next(engine::InputEvent::keyDown(engine::Key::W));
    frames(1);
    // The key alone must give the full value of 1, although there is no joystick to read.
    EXPECT_EQ(lonely->InputVertical(), 1.f);
}

TEST_F(PelloMovementTest, NoInputMeansIdleAndNothingSaved) {
    frames(30);
    EXPECT_EQ(body->moveCondition, MoveConditions::Idle);
    // The position is stored only when there is movement input; gravity settling the body does not
    // count.
    EXPECT_FALSE(store.hasKey("PlayerPosition"));
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(PelloMovementTest, RunLockRunsForwardAtRunSpeedAndSavesEveryFrame) {
    frames(10); // settle on the floor
    Pello::RunField::inRunField = true;
    // A backward pull, which would turn the motion to -z if the run lock did not override it.
    Pello::Joystick::InputV = {0.f, -0.4f}; // the pad's vertical value does not matter
    frames(2);
    const glm::vec3 before = position();
    int saves = 0;
    std::string last;
    for (int i = 0; i < 25; ++i) {
        frames(1);
        const std::string now = store.getText("PlayerPosition");
        // Adds one when the text differs from the previous frame's. The first pass compares with
        // empty text, so 25 frames can reach 25.
        saves += now != last;
        last = now;
    }
    EXPECT_EQ(saves, 25) << "a new position stored every frame";
    const glm::vec3 moved = position() - before;
    // 6 units a second for 25 frames of 0.02 s is 3 units.
    EXPECT_NEAR(moved.z, 6.f * 25 * kDt, 0.05f) << "forward is +z at yaw 0";
    EXPECT_NEAR(moved.x, 0.f, 1e-3f);
    EXPECT_EQ(body->moveCondition, MoveConditions::Run);
    // The stored text is the position before the frame's move.
    const auto p = player->transform().localPosition;
    EXPECT_NE(last, engine::text::formatFloat(p.x) + "/" + engine::text::formatFloat(p.y) + "/" +
                        engine::text::formatFloat(p.z));
}

TEST_F(PelloMovementTest, KeyDiagonalsAreNoFasterThanStraightOn) {
    frames(10);
    scripted.next(engine::InputEvent::keyDown(engine::Key::W));
    scripted.next(engine::InputEvent::keyDown(engine::Key::D));
    frames(2);
    const glm::vec3 v = body->moveDiraction;
    // At a walk speed of 3 each axis gets about 2.12. Without scaling, the two keys together would
    // give 4.24.
    EXPECT_NEAR(glm::length(glm::vec2(v.x, v.z)), body->walkSpeed, 1e-4f);
    EXPECT_NEAR(v.x, v.z, 1e-4f);
}

TEST_F(PelloMovementTest, WalkingOffAnEdgeKeepsSpeedAndLandsWithFellThenWalk) {
    // A ledge: the body stands on a raised block and walks off its end.
    solid("Ledge", {0.f, 0.5f, 0.f}, {2.f, 1.f, 2.f});
    player->transform().localPosition = {0.f, 1.55f, 0.f};
    frames(10);
    heard.clear();
    Pello::Joystick::InputV = {0.f, 1.f};
    int airborneFrames = 0;
    glm::vec3 airVelocity{0.f};
    // Ends on the first grounded frame after some time in the air; a body still on the ledge is
    // grounded too, hence the airborneFrames condition.
    for (int i = 0; i < 120 && !(airborneFrames > 0 && cc->isGrounded()); ++i) {
        frames(1);
        if (body->moveCondition == MoveConditions::Fall) {
            if (airborneFrames++ == 0) {
                // The velocity of the first falling frame is the reference that later ones are
                // held to.
                airVelocity = body->moveDiraction;
            }
            EXPECT_NEAR(body->moveDiraction.z, airVelocity.z, 1e-4f) << "no steering in the air";
        }
    }
    ASSERT_GT(airborneFrames, 0);
    // The controller is already grounded, but the body reports the landing on its next step.
    frames(1);
    // Walk, Fall, then in one frame Fell and Walk.
    ASSERT_GE(heard.size(), 4u);
    const std::vector<MoveConditions> tail(heard.end() - 3, heard.end());
    EXPECT_EQ(tail, (std::vector<MoveConditions>{MoveConditions::Fall, MoveConditions::Fell,
                                                 MoveConditions::Walk}));
}

TEST_F(PelloMovementTest, JumpAnnouncesJumpFallFellAndLands) {
    frames(10);
    heard.clear();
    jump->Jump();
    frames(1);
    EXPECT_GT(position().y, 0.55f) << "the next step takes off";
    // Stopping at three reports is enough to see four, because Fell and Idle arrive in the same
    // frame.
    for (int i = 0; i < 100 && !(heard.size() >= 3); ++i) {
        frames(1);
    }
    EXPECT_EQ(heard, (std::vector<MoveConditions>{MoveConditions::Jump, MoveConditions::Fall,
                                                  MoveConditions::Fell, MoveConditions::Idle}));
    heard.clear();
    // In the air the button does nothing.
    jump->Jump();
    frames(1);
    jump->Jump();
    // Two presses, one report: the second came while the body was still rising.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), MoveConditions::Jump), 1);
}

TEST_F(PelloMovementTest, WaterTurnsGravityOffAndSwimsAlongThePitch) {
    player->transform().localPosition = {0.f, 5.f, 0.f};
    body->inWater = true;
    body->waterLevel = 20.f; // far above: nowhere near floating
    frames(20);
    EXPECT_NEAR(position().y, 5.f, 1e-4f) << "no gravity, no input: the swimmer stays";
    EXPECT_EQ(body->moveDiraction, glm::vec3(0.f));
    Pello::Joystick::InputV = {0.f, 1.f};
    frames(10);
    EXPECT_NEAR(position().y, 5.f, 1e-4f) << "looking straight ahead swims level";
    EXPECT_GT(position().z, 0.5f);
    struct Case {
        float pitch;
        float sign;
    };
    for (const Case c : {Case{30.f, -1.f}, Case{-30.f, 1.f}}) {
        SCOPED_TRACE(c.pitch);
        body->cameraVert->transform().localRotation = engine::angleAxis(c.pitch, {1.f, 0.f, 0.f});
        // The quaternion's x is the sine of half the pitch, about 0.259 for 30 degrees, and not an
        // angle.
        const float q = body->cameraVert->transform().localRotation.x;
        const float y0 = position().y;
        frames(10);
        // Vertical speed is that x over 0.7, times the swim speed of 3: 0.259 / 0.7 * 3 * 0.2 s is
        // about 0.22 units. A positive pitch looks down, so the swimmer sinks.
        EXPECT_NEAR(position().y - y0, c.sign * std::abs(q / -0.7f) * 3.f * 10 * kDt, 0.02f);
    }
    EXPECT_TRUE(log.contains("anglr + "));
    EXPECT_TRUE(log.contains("vert + "));
    const MoveConditions before = body->moveCondition;
    frames(5);
    EXPECT_EQ(body->moveCondition, before) << "swimming changes no condition";
}

TEST_F(PelloMovementTest, LookDragTurnsTheBodyAndStoresTheFacing) {
    frames(2);
    body->RotatePlayer({45.f, 0.f}); // 45 px * 10 * 0.02 s = 9 degrees
    EXPECT_NEAR(engine::yawDegrees(player->transform().rotation()), 9.f, 1e-3f);
    const auto q = engine::records::parseFloats(store.getText("CameraRotate"), '/', 4);
    ASSERT_TRUE(q);
    // Index 1 is the quaternion's y, the sine of half the 9 degree turn.
    EXPECT_NEAR((*q)[1], std::sin(glm::radians(4.5f)), 1e-6f);
    // With smoothing a zero drag still stores and still turns toward the target.
    body->rotateSpeedSmooth = 5.f;
    body->RotatePlayer({450.f, 0.f}); // target 99 degrees; a tenth of the way
    const float after = engine::yawDegrees(player->transform().rotation());
    // Removing the key first makes the next check prove a new write and not the one left by the
    // earlier drag.
    store.deleteKey("CameraRotate");
    body->RotatePlayer({0.f, 0.f});
    EXPECT_TRUE(store.hasKey("CameraRotate"));
    EXPECT_GT(engine::yawDegrees(player->transform().rotation()), after);
}

TEST_F(PelloMovementTest, StoredFacingAndTiltAreRestoredAndBadRecordsAreNot) {
    struct Case {
        const char* facing;
        const char* tilt;
        bool applied;
    };
    // The valid pair is a yaw of 90 degrees and a tilt of 30, as the sines of 45 and 15. The
    // others have three fields instead of four, decimal commas, or a field that is not a number.
    const Case cases[] = {{"0/0.7071068/0/0.7071068", "0.258819/0/0/0.9659258", true},
                          {"0/0.7071068/0", "0.258819/0/0", false},
                          {"0/0,7071068/0/0,7071068", "x/0/0/1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        // Both records must be in the store before the scene is loaded, since they are read as the
        // new player starts.
        store.setText("CameraRotate", c.facing);
        store.setText("CameraMove", c.tilt);
        log.clear();
        scene.registerScene(1, [this](engine::Scene&) { build({0.f, 0.55f, 0.f}); });
        scene.loadNow(1);
        frames(1);
        const float yaw = engine::yawDegrees(player->transform().rotation());
        const glm::quat tilt = camera->transform().localRotation;
        if (c.applied) {
            EXPECT_NEAR(yaw, 90.f, 1e-3f);
            EXPECT_NEAR(tilt.x, 0.258819f, 1e-6f);
            // The next drag goes on from the view the player sees.
            body->RotatePlayer({5.f, 0.f});
            // 5 px * 10 * 0.02 s is 1 degree. From a target still at zero the view would jump back
            // to 1 instead of going on to 91.
            EXPECT_NEAR(engine::yawDegrees(player->transform().rotation()), 91.f, 1e-3f);
            camera->MoveCamera({0.f, -5.f});
            EXPECT_NEAR(camera->rotateAngle.x, 31.f, 1e-3f);
        } else {
            EXPECT_NEAR(yaw, 0.f, 1e-4f);
            // A bad record leaves the rotation untouched and is named in the log, one message for
            // the facing and one for the tilt.
            EXPECT_EQ(tilt, glm::quat(1.f, 0.f, 0.f, 0.f));
            EXPECT_TRUE(log.contains("CameraRotate record"));
            EXPECT_TRUE(log.contains("CameraMove record"));
        }
    }
}

TEST_F(PelloMovementTest, PitchStopsAtStraightUpAndDownAndComesBackAtOnce) {
    frames(1); // the look steps use the step time of the frame
    // Each call asks for 20 degrees, so the limit is reached after five and the remaining 95 push
    // against it.
    for (int i = 0; i < 100; ++i) {
        camera->MoveCamera({0.f, 100.f}); // dragging up tilts the view up
    }
    EXPECT_EQ(camera->rotateAngle.x, -90.f);
    camera->MoveCamera({0.f, -10.f});
    // 10 px back is 2 degrees. Had the 2000 degrees asked for been added up, this drag would show
    // no change.
    EXPECT_NEAR(camera->rotateAngle.x, -88.f, 1e-4f) << "the stored pitch never passes the limit";
    for (int i = 0; i < 100; ++i) {
        camera->MoveCamera({0.f, -100.f});
    }
    EXPECT_EQ(camera->rotateAngle.x, 90.f);
    const glm::vec3 f = camera->transform().rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.y, -1.f, 1e-4f) << "straight down";
    // Smoothing closes dt * s of the gap each step.
    camera->rotateSpeedSmooth = 10.f;
    const glm::quat from = camera->transform().localRotation;
    // 4500 px asks for 900 degrees, which the limit cuts to -90. The step then closes 0.02 * 10 =
    // 0.2 of the gap.
    camera->MoveCamera({0.f, 4500.f}); // target -90 from 90
    const glm::quat expect = glm::slerp(from, engine::angleAxis(-90.f, {1, 0, 0}), 0.2f);
    EXPECT_NEAR(camera->transform().localRotation.x, expect.x, 1e-5f);
}

} // namespace
