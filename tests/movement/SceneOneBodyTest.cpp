// The player's body in the real scene 1: the pools, the ladder up the stone,
// the two thumbs and the frame rate, through the game's own input.
#include "core/PlayerInformation.h"
#include "engine/input/key.h"
#include "engine/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"
#include "movement/LadderArea.h"
#include "movement/PelloJump.h"
#include "movement/PelloLadderMovement.h"
#include "movement/PlayerWaterMove.h"
#include "movement/RunField.h"
#include "movement/SceneOneFixture.h"
#include "movement/TouchField.h"

#include <cmath>
#include <optional>

namespace {

using engine::Key;
using Pello::MoveConditions;

// Short ways to the body's parts for the tests below. The accessors look their component up again
// on every call, because open() destroys the session with its whole scene and boots a new one; a
// reference or pointer kept across open() would point into the destroyed scene.
class SceneOneBody : public SceneOneFixture {
protected:
    Pello::PelloLadderMovement& ladder() {
        return *player().getComponent<Pello::PelloLadderMovement>();
    }
    PlayerWaterMove& probe() {
        return *rt().scene.find("Player/WaterProbe")->getComponent<PlayerWaterMove>();
    }
    // Sets the yaw in both places that hold it, the transform and the body's own rotateAngle, so
    // that a look drag that follows starts from an angle the two agree on.
    void face(float yaw) {
        player().transform().setRotation(engine::angleAxis(yaw, {0.f, 1.f, 0.f}));
        body().rotateAngle.y = yaw;
    }
    // Gives NAN when the saved text does not parse. NAN is near no number, so a comparison with
    // EXPECT_NEAR then fails instead of passing by chance.
    float storedYaw() {
        const auto q =
            engine::records::parseRotation(session->store().getText("CameraRotate"), '/');
        return q ? engine::yawDegrees(*q) : NAN;
    }
};

struct Pool {
    const char* name;
    glm::vec3 deepest; // the body's centre standing on the floor
};
// On the bank the body's centre stands at 0.52, so the pond's floor lies 0.52 + 4.48 = 5 below the
// bank and the puddle's 0.52 + 0.68 = 1.2.
const Pool kPools[] = {{"pond", {-16.f, -4.48f, -4.f}}, {"puddle", {16.f, -0.68f, -4.f}}};

TEST_F(SceneOneBody, EachPoolIsLeftFromItsDeepestPointByHoldingForwardAndSpace) {
    for (const Pool& pool : kPools) {
        for (const float yaw : {0.f, 135.f}) {
            SCOPED_TRACE(std::string(pool.name) + " facing " + std::to_string(yaw));
            // Stored on the floor, as the last run left it.
            const glm::vec3 p = pool.deepest;
            // The position has to be in the store before open(), which ends this session and
            // starts the next from the same save folder. The height check after it shows that the
            // place was read back.
            session->store().setText("PlayerPosition",
                                     engine::records::joinFloats({p.x, p.y, p.z}, '/'));
            frame(0.02f);
            open();
            ASSERT_NEAR(position().y, p.y, 0.1f);
            face(yaw);
            frames(2, 1.f / 60.f);
            EXPECT_TRUE(body().inWater) << "the floor is under water";
            key(Key::W, true);
            key(Key::Space, true);
            int changes = 0;
            // Starts as true, checked just above, so leaving the water for good counts one change;
            // out, in and out again would count three.
            bool was = body().inWater;
            // Out of the water is not enough: a body still climbing the edge or in the air over it
            // is not yet walking.
            auto walking = [&] {
                return !body().inWater && capsule().isGrounded() &&
                       body().moveCondition != MoveConditions::Climb;
            };
            for (int i = 0; i < 600 && !walking(); ++i) {
                frame(1.f / 60.f);
                changes += body().inWater != was;
                was = body().inWater;
            }
            EXPECT_TRUE(walking()) << "out within ten seconds";
            frames(20, 1.f / 60.f); // a few steps on
            key(Key::W, false);
            key(Key::Space, false);
            frames(10, 1.f / 60.f);
            EXPECT_FALSE(body().inWater);
            EXPECT_TRUE(capsule().isGrounded());
            EXPECT_NEAR(position().y, 0.52f, 0.01f) << "on the bank";
            // Land under the feet, not the water's edge: straight below, the
            // first thing met (the water's surface included) is solid.
            engine::RaycastHit below;
            ASSERT_TRUE(engine::physics().raycast(position(), {0.f, -1.f, 0.f}, 2.f, below));
            EXPECT_FALSE(below.collider->isTrigger) << "outside the pool";
            EXPECT_EQ(changes, 1) << "out of the water once, without flickering";
        }
    }
}

TEST_F(SceneOneBody, ATouchPlayerLeavesThePondWithTheJoystickAndALookUp) {
    // Step 3 lies past the steps that a first walk (0) and a first look (1) complete. Stored
    // before open(), it holds from the start of the new session.
    session->store().setInt("TutorialID", 3);
    session->store().setInt("InitialToturial", 1);
    frame(0.02f);
    open();
    place(kPools[0].deepest);
    face(0.f);
    frames(3, 1.f / 60.f);
    // Look up 30 degrees on the look field, then hold the joystick forward.
    const glm::vec2 look(1500.f, 650.f);
    scripted.next(engine::InputEvent::touchDown(1, look));
    frame(1.f / 60.f);
    // One pixel of drag turns by sensivity * 0.02 degrees, 0.2 at the sensivity of 10 that the
    // ladder test reckons with: 150 px up are the 30 degrees.
    scripted.next(engine::InputEvent::touchMove(1, look + glm::vec2(0.f, 150.f)));
    frame(1.f / 60.f);
    scripted.next(engine::InputEvent::touchUp(1));
    frame(1.f / 60.f);
    scripted.next(engine::InputEvent::touchDown(0, {300.f, 480.f})); // the pad's top
    bool out = false;
    for (int i = 0; i < 900 && !out; ++i) {
        frame(1.f / 60.f);
        out = !body().inWater && capsule().isGrounded() &&
              body().moveCondition != MoveConditions::Climb;
    }
    scripted.next(engine::InputEvent::touchUp(0));
    frame(1.f / 60.f);
    EXPECT_TRUE(out);
    EXPECT_NEAR(position().y, 0.52f, 0.01f) << "on the bank";
}

TEST_F(SceneOneBody, AtTheSurfaceTheWaterStateHoldsAndTheEyeIsAboveTheWater) {
    const glm::vec3 pond = kPools[0].deepest;
    place(pond);
    frames(2, 1.f / 60.f);
    key(Key::Space, true); // up from the floor and on at the surface
    engine::GameObject* overlay = rt().scene.find("DeepOverlay");
    ASSERT_NE(overlay, nullptr);
    bool sawOverlay = false;
    int waterChanges = 0, overlayChanges = 0;
    // The counts below compare with the state here, after two frames under water. One overlay
    // change that ends hidden means it was already showing at this point; if it came on later, the
    // count would be two.
    bool water = body().inWater, shown = overlay->activeSelf();
    for (int i = 0; i < 300; ++i) {
        frame(1.f / 60.f);
        sawOverlay = sawOverlay || overlay->activeSelf();
        waterChanges += body().inWater != water;
        overlayChanges += overlay->activeSelf() != shown;
        water = body().inWater;
        shown = overlay->activeSelf();
    }
    EXPECT_TRUE(sawOverlay) << "under water on the way up";
    EXPECT_TRUE(body().inWater);
    EXPECT_EQ(waterChanges, 0);
    EXPECT_EQ(overlayChanges, 1) << "hidden once the eye is out, and it stays so";
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_GT(body().cameraVert->transform().position().y, -0.45f) << "the eye above the water";
}

TEST_F(SceneOneBody, TheLadderFootIsLeftAtEveryFrameRateAndItsTopClimbedDown) {
    engine::GameObject* hint =
        rt().scene.find("Ladder")->getComponent<Pello::LadderArea>()->hint.get();
    ASSERT_NE(hint, nullptr);
    for (const float fps : {30.f, 60.f, 144.f, 240.f}) {
        SCOPED_TRACE(fps);
        const float dt = 1.f / fps;
        place({10.f, 0.52f, 6.6f}); // in front of the ladder, facing it
        face(0.f);
        run(0.3f, dt);
        EXPECT_FALSE(hint->activeSelf()) << "not yet at the ladder";
        place({10.f, 0.52f, 7.2f}); // at its foot, in its area
        run(0.3f, dt);
        EXPECT_FALSE(ladder().enabled());
        EXPECT_TRUE(hint->activeSelf()) << "standing at the foot: say how to climb";
        key(Key::W, true);
        run(1.5f, dt);
        ASSERT_TRUE(ladder().enabled()) << "pushing forward climbs";
        EXPECT_FALSE(hint->activeSelf());
        key(Key::W, false);
        key(Key::S, true);
        run(3.f, dt);
        EXPECT_FALSE(ladder().enabled());
        EXPECT_TRUE(body().enabled());
        EXPECT_NEAR(position().y, 0.52f, 0.01f) << "back on the ground";
        EXPECT_FALSE(hint->activeSelf()) << "it has climbed";
        key(Key::S, false);
        // The next round expects the hint at the foot again, although it stays hidden after a
        // climb; leaving the area in between is what brings it back.
        place({10.f, 0.52f, 5.f}); // away, out of the area
        run(0.2f, dt);
    }
    // From the stone's top, walking on over the ladder's edge.
    place({10.f, 6.52f, 8.5f});
    face(180.f);
    run(0.2f, 1.f / 60.f);
    key(Key::W, true);
    float fastest = 0.f;
    bool took = false;
    // The ladder is not taken yet on the first frames, so its being off ends the loop only once
    // took is set. Ten seconds is the limit.
    for (int i = 0; i < 600 && !(took && !ladder().enabled()); ++i) {
        const float y = position().y;
        frame(1.f / 60.f);
        took = took || ladder().enabled();
        // The height lost in one frame times 60 is the speed in units a second: 0.05 lost gives 3.
        // The largest value is kept, so a stretch of fast falling shows even if the rest was
        // climbed.
        fastest = std::max(fastest, (y - position().y) * 60.f);
    }
    key(Key::W, false);
    ASSERT_TRUE(took);
    EXPECT_NEAR(position().y, 0.52f, 0.01f) << "down at the foot";
    EXPECT_LE(fastest, ladder().climbSpeed + 0.01f) << "climbed down, never fell";
}

TEST_F(SceneOneBody, TwoThumbsTurnTheViewEveryFrameWhenTheWalkingThumbLiftsMidDrag) {
    session->store().setInt("TutorialID", 3);
    place({0.f, 0.52f, 5.f});
    face(0.f);
    frames(3, 1.f / 60.f);
    const glm::vec2 pad(300.f, 360.f), look(1500.f, 600.f);
    scripted.next(engine::InputEvent::touchDown(0, pad));
    frame(1.f / 60.f);
    scripted.next(engine::InputEvent::touchDown(1, look));
    frame(1.f / 60.f);
    // At a sensivity of 10 this is 10 * 10 * 0.02 = 2 degrees. The 0.02 is constant and not the
    // frame's 1/60 s, so the turn depends on the pixels dragged and not on the frame rate.
    const float perFrame = 10.f * body().sensivity * 0.02f; // 10 px a frame
    float yaw = engine::yawDegrees(player().transform().rotation());
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        // The lift falls in the same frame as a move of the other finger. The drag has to follow
        // pointer 1 by its number, whatever happens to pointer 0.
        if (i == 12) {
            scripted.next(engine::InputEvent::touchUp(0)); // the walking thumb lets go
        }
        scripted.next(engine::InputEvent::touchMove(1, look + glm::vec2(10.f * i, 0.f)));
        frame(1.f / 60.f); // more frames than physics steps: one in six has none
        const float now = engine::yawDegrees(player().transform().rotation());
        // A turn made in physics steps would be 0 in a frame without a step. At 2 degrees a frame
        // the yaw runs from 0 to 60 over the 30 frames, so the plain difference never crosses the
        // wrap at 180.
        ASSERT_NEAR(now - yaw, perFrame, 1e-3f) << "the same turn every frame";
        yaw = now;
    }
    EXPECT_NEAR(storedYaw(), yaw, 1e-3f);
}

// On the ladder the view is held within 60 degrees, so the angle asked for and the angle shown
// part ways. The save has to hold the shown 60, not the asked 80.
TEST_F(SceneOneBody, TheStoredFacingIsTheShownOneAfterALookOnTheLadder) {
    session->store().setInt("TutorialID", 3);
    place({10.f, 0.52f, 7.2f});
    face(0.f);
    frames(3, 1.f / 60.f);
    key(Key::W, true);
    frames(30, 1.f / 60.f);
    ASSERT_TRUE(ladder().enabled());
    key(Key::W, false);
    const glm::vec2 look(1500.f, 600.f);
    scripted.next(engine::InputEvent::touchDown(1, look));
    for (int i = 1; i <= 20; ++i) {
        scripted.next(engine::InputEvent::touchMove(1, look + glm::vec2(20.f * i, 0.f)));
        frame(1.f / 60.f); // 400 px: 80 degrees asked, 60 allowed
    }
    scripted.next(engine::InputEvent::touchUp(1));
    frames(2, 1.f / 60.f);
    const float shown = engine::yawDegrees(player().transform().rotation());
    EXPECT_NEAR(shown, 60.f, 1e-3f);
    EXPECT_NEAR(storedYaw(), shown, 1e-3f);
    frame(0.02f);
    open(); // and a restart shows it too
    EXPECT_NEAR(engine::yawDegrees(player().transform().rotation()), 60.f, 1e-3f);
}

TEST_F(SceneOneBody, TheBodyWalksRunsJumpsAndClimbsAlikeAtEveryFrameTime) {
    session->store().setInt("TutorialID", 3);
    for (const float dt : {0.0005f, 1.f / 60.f, 0.05f, 0.25f}) {
        SCOPED_TRACE(dt);
        // Two seconds of walking, then one of running, on open ground.
        ladder().ClimbDown();
        place({6.f, 0.52f, -11.f});
        face(0.f);
        run(0.5f, dt);
        key(Key::W, true);
        run(2.f, dt);
        // The slack grows with the frame time, since a coarse frame can start or end the walk a
        // whole frame off: it is 0.0215 at 0.0005 s and 0.77 at 0.25 s.
        EXPECT_NEAR(position().z + 11.f, 2.f * body().walkSpeed, 0.02f + 3.f * dt) << "walk";
        key(Key::W, false);
        run(0.25f, dt);
        const float z0 = position().z;
        // W is up, so the run field alone drives the body forward. The flag is static and outlives
        // the scene, so it has to be cleared after the second, or the steps and tests that follow
        // would start with it on.
        Pello::RunField::inRunField = true;
        run(1.f, dt);
        Pello::RunField::inRunField = false;
        EXPECT_NEAR(position().z - z0, body().runSpeed, 0.02f + 6.f * dt) << "run";
        run(0.5f, dt);
        // A standing jump: up and down again in 2 v / g.
        const float ground = position().y;
        key(Key::Space, true);
        float air = 0.f, top = ground;
        frame(dt);
        key(Key::Space, false);
        // The test for air == 0 lets the loop in even if the body has not risen yet after the
        // key's frame. At the smallest frame time 10000 frames are five seconds.
        for (int i = 0; i < 10000 && (position().y > ground + 1e-3f || air == 0.f); ++i) {
            frame(dt);
            air += dt;
            top = std::max(top, position().y);
        }
        const float v = player().getComponent<Pello::PelloJump>()->jumpForce;
        EXPECT_NEAR(air, 2.f * v / body().gravity, dt + 0.02f) << "time in the air";
        EXPECT_LE(top - ground, v * v / (2.f * body().gravity) + 1e-3f) << "no higher";
        // The top is seen only at frame ends. With a gravity of 10, say, and frames of 0.25 s the
        // nearest one can lie 0.125 s from the peak, 10 * 0.125 * 0.125 / 2 = 0.08 below it. That
        // is more than the tolerance, so long frames get only the upper bound.
        if (dt < 0.1f) {
            EXPECT_NEAR(top - ground, v * v / (2.f * body().gravity), 0.02f) << "as high";
        }
        // A second up the ladder.
        place({10.f, 0.52f, 7.2f});
        run(0.3f, dt);
        key(Key::W, true);
        run(0.5f, dt); // taken and pulled onto it
        const float y0 = position().y;
        run(1.f, dt);
        EXPECT_NEAR(position().y - y0, ladder().climbSpeed, 0.02f + 2.f * dt) << "climb";
        key(Key::W, false);
        place({10.f, 0.52f, 4.f});
        run(0.3f, dt);
    }
}

TEST_F(SceneOneBody, WalkingWithKeysOrAStickCompletesTheFirstTutorialStep) {
    struct Case {
        const char* name;
        engine::InputEvent press, release;
    };
    const Case cases[] = {
        {"keys", engine::InputEvent::keyDown(Key::A), engine::InputEvent::keyUp(Key::A)},
        {"stick", engine::InputEvent::axis("Vertical", 0.7f),
         engine::InputEvent::axis("Vertical", 0.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back to 0 for each case, because the case before has moved it to 1.
        session->store().setInt("TutorialID", 0);
        frame(0.02f);
        open();
        ASSERT_EQ(session->store().getInt("TutorialID"), 0);
        frames(5, 1.f / 60.f);
        EXPECT_EQ(session->store().getInt("TutorialID"), 0) << "standing still is no step";
        scripted.next(c.press);
        frames(3, 1.f / 60.f);
        scripted.next(c.release);
        frame(1.f / 60.f);
        EXPECT_EQ(session->store().getInt("TutorialID"), 1);
    }
}

TEST_F(SceneOneBody, TheMouseLookModeCompletesTheLookStepOfTheTutorial) {
    session->store().setInt("TutorialID", 1);
    frame(0.02f);
    open();
    frames(2, 1.f / 60.f);
    // Where the window's look mode starts its drag: a point of the look
    // field that nothing in front of it covers.
    const auto* field = rt().scene.findComponent<Pello::TouchField>();
    ASSERT_NE(field, nullptr);
    const engine::Rect r = field->gameObject().getComponent<engine::RectTransform>()->screenRect();
    std::optional<glm::vec2> at;
    // The centre is tried first and the first free point wins; later ones are passed over once at
    // is set.
    for (glm::vec2 f : {glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, 0.7f), glm::vec2(0.3f, 0.5f),
                        glm::vec2(0.7f, 0.5f), glm::vec2(0.5f, 0.3f)}) {
        const glm::vec2 p = r.min + r.size() * f;
        const auto hits = engine::raycastUi(rt().scene, p);
        if (!at && !hits.empty() && hits.front() == &field->gameObject()) {
            at = p;
        }
    }
    ASSERT_TRUE(at) << "some of the look field is uncovered at this step";
    // The button event carries no position, so the pointer has to be moved there before the press.
    scripted.next(engine::InputEvent::mouseMove(*at));
    scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
    frame(1.f / 60.f);
    scripted.next(engine::InputEvent::mouseMove(*at + glm::vec2(30.f, 0.f)));
    frames(2, 1.f / 60.f);
    scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
    frame(1.f / 60.f);
    EXPECT_EQ(session->store().getInt("TutorialID"), 2);
    EXPECT_NEAR(engine::yawDegrees(player().transform().rotation()),
                30.f * body().sensivity * 0.02f, 1e-3f);
}

TEST_F(SceneOneBody, TheDriftingSeedIsNotSteeredByThePlayersKeys) {
    engine::GameObject* seed = rt().scene.find("Drifting Seed");
    ASSERT_NE(seed, nullptr);
    frames(5, 1.f / 60.f);
    const glm::vec3 before = seed->transform().position();
    key(Key::D, true);
    key(Key::W, true);
    key(Key::Space, true);
    frames(60, 1.f / 60.f);
    const glm::vec3 after = seed->transform().position();
    // Compared exactly: a seed that ignores the keys gets no sideways motion at all, and a
    // tolerance would let a slow drift through.
    EXPECT_EQ(glm::vec2(after.x, after.z), glm::vec2(before.x, before.z));
    EXPECT_LE(after.y, before.y) << "it only sinks";
}

TEST_F(SceneOneBody, TheStraightWalkFromTheStartReachesTheThorn) {
    session->store().setInt("TutorialID", 3);
    const glm::vec3 start = position();
    const glm::vec3 thorn = rt().scene.find("Thorn")->transform().position();
    // Yaw 0 looks along +z, so x comes first in atan2: a thorn one to the side and one ahead gives
    // 45 degrees.
    face(glm::degrees(std::atan2(thorn.x - start.x, thorn.z - start.z)));
    frames(2, 1.f / 60.f);
    key(Key::W, true);
    float nearest = 1e9f;
    for (int i = 0; i < 900 && PlayerInformation::instance->hp > 0.f; ++i) {
        frame(1.f / 60.f);
        nearest = std::min(nearest, glm::distance(glm::vec2(position().x, position().z),
                                                  glm::vec2(thorn.x, thorn.z)));
    }
    EXPECT_EQ(PlayerInformation::instance->hp, 0.f)
        << "nothing on the way; came within " << nearest << " of the thorn";
}

} // namespace
